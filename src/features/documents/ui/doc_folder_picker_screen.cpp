/*
 * Lets the user walk through the library's folders and confirm the one they are in. A click on a
 * row built by _buildListing opens that folder, and _moved brings the destination text and the
 * confirm button in line with the path. Confirming emits picked, which choose() waits for after
 * pushing the page, and then closes the page.
 */
#include "features/documents/ui/doc_folder_picker_screen.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/text_style.h"
#include "features/documents/ui/doc_page_parts.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace doc_parts;

DocFolderPickerScreen::DocFolderPickerScreen(ProviderScope& scope, QString title, QString confirmLabel,
                                             bool allowRoot, QString excludeFolderId, QWidget* parent)
    : DocPickerBase(scope, title, parent)
    , _allowRoot(allowRoot)
    , _excludeFolderId(std::move(excludeFolderId))
{
    setObjectName(u"docFolderPickerScreen"_s);
    column()->addWidget(divider());
    column()->addWidget(listing(), 1);

    auto* bar = new QWidget;
    bar->setObjectName(u"pickerBottomBar"_s);
    auto* line = new QHBoxLayout(bar);
    line->setContentsMargins(Space::xl, Space::md, Space::xl, Space::lg);
    line->setSpacing(Space::lg);
    _destination = new KitText(
        QString(), TextStyle::caption, [] { return KitPalette::current().muted; }, bar);
    _destination->setObjectName(u"destination"_s);
    _destination->setMaxLines(1);
    line->addWidget(_destination, 1, Qt::AlignVCenter);
    _confirm = KitButton::filled(confirmLabel, bar, AppIcon::check);
    _confirm->setObjectName(u"confirmFolder"_s);
    connect(_confirm, &QPushButton::clicked, this, &DocFolderPickerScreen::_confirmChoice);
    line->addWidget(_confirm, 0, Qt::AlignVCenter);
    column()->addWidget(divider());
    column()->addWidget(bar);
    // Sets the first destination text and button state before start(). It writes to _destination
    // and _confirm, so it must come after both are created.
    _moved();
    start();
}

QCoro::Task<std::optional<QString>> DocFolderPickerScreen::choose(ProviderScope& scope, QWidget* context,
                                                                  QString title, QString confirmLabel,
                                                                  bool allowRoot, QString excludeFolderId)
{
    PageNavigator* navigator = PageNavigator::of(context);
    // Without a navigator the result is the same as going back, so a caller cannot tell the two
    // apart.
    if (!navigator)
        co_return std::nullopt;
    auto* page = new DocFolderPickerScreen(scope, title, confirmLabel, allowRoot, excludeFolderId);
    // Shared by this coroutine and the lambda, so it lives as long as either needs it. The page
    // itself may be gone when the result is read.
    auto result = std::make_shared<std::optional<QString>>();
    // Connected before the wait begins: Qt calls slots in the order they were connected, so the id
    // is stored by the time the wait ends.
    connect(page, &DocFolderPickerScreen::picked, page, [result](const QString& id) { *result = id; });
    navigator->push(page);
    // Going back closes the page without a choice.
    co_await signalOrGone(page, &DocFolderPickerScreen::picked);
    co_return *result;
}

bool DocFolderPickerScreen::_canSelect() const
{
    // The root is the folder with the empty id, so without _allowRoot it is the one place that
    // cannot be confirmed.
    return _allowRoot || !current().isEmpty();
}

QString DocFolderPickerScreen::destinationText() const
{
    return _destination->text();
}

void DocFolderPickerScreen::_moved()
{
    // last() needs a path with at least one entry, the root included.
    _destination->setText(L10n::f(u"Destination: {0}"_s, {path().last().name}));
    _confirm->setEnabled(_canSelect());
}

void DocFolderPickerScreen::_confirmChoice()
{
    if (!_canSelect())
        return;
    // Emitted before the page is popped; the other way round, choose() could see the page go and
    // report no choice.
    Q_EMIT picked(current());
    PageNavigator::maybePop(this);
}

QWidget* DocFolderPickerScreen::_buildListing(const DocContents& contents)
{
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Counts the rows really added, not contents.folders: a folder whose single child is the
    // excluded one has to show the empty state.
    int shown = 0;
    for (const DocFolder& folder : contents.folders) {
        // A folder being moved is never offered, nor anything below it.
        if (folder.id == _excludeFolderId)
            continue;
        // A count of 3 gives "3 subfolders" and a chevron; a count of 0 gives neither, yet the row
        // can still be opened.
        const bool nested = folder.childFolderCount >= 1;
        const QString subtitle = nested ? L10n::f(u"{0} subfolders"_s, {folder.childFolderCount}) : QString();
        QWidget* chevron = nested ? mutedGlyph(AppIcon::chevronForward, 20) : nullptr;
        QAbstractButton* row = tapRow(mutedGlyph(AppIcon::folder, 24), folder.name, subtitle, chevron, list);
        row->setObjectName(u"folderRow"_s);
        row->setProperty("folderId", folder.id);
        // Copied for the lambda, because `folder` refers into `contents`, which need not exist any
        // more when the click comes.
        const QString id = folder.id;
        const QString name = folder.name;
        connect(row, &QAbstractButton::clicked, this, [this, id, name] { open(id, name); });
        rows->addWidget(row);
        ++shown;
    }
    if (shown == 0) {
        // The list has no parent and is not returned on this path, so it is freed here together
        // with its layout.
        delete list;
        auto* empty = new EmptyState(AppIcon::folder, L10n::t(u"No subfolders here."_s));
        empty->setObjectName(u"pickerEmpty"_s);
        return empty;
    }
    rows->addStretch(1);
    auto* scroll = new KitScrollArea;
    scroll->setContent(list);
    return scroll;
}

} // namespace quorvel
