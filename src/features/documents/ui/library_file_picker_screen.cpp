/*
 * Lets the user browse the library and returns the chosen file to a coroutine that awaits choose.
 * That call pushes the page and waits until it emits picked or is gone; a tap on a file row emits
 * the signal and then pops the page. Folder rows go through open, and _moved drops the filter,
 * while a changed filter rebuilds the listing from _buildListing.
 */
#include "features/documents/ui/library_file_picker_screen.h"

#include "core/l10n/l10n.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/file_type_icon.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/page_navigator.h"
#include "features/documents/ui/doc_page_parts.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace doc_parts;

LibraryFilePickerScreen::LibraryFilePickerScreen(ProviderScope& scope, QWidget* parent)
    : DocPickerBase(scope, L10n::t(u"Choose a file"_s), parent)
{
    setObjectName(u"libraryFilePickerScreen"_s);
    _field =
        new AppSearchField(L10n::t(u"Filter by name"_s), [this](const QString& text) { setFilter(text); });
    _field->setObjectName(u"fileFilter"_s);
    column()->addWidget(_field);
    column()->addWidget(divider());
    column()->addWidget(listing(), 1);
    start();
}

QCoro::Task<std::optional<DocFile>> LibraryFilePickerScreen::choose(ProviderScope& scope, QWidget* context)
{
    PageNavigator* navigator = PageNavigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* page = new LibraryFilePickerScreen(scope);
    // Shared between the slot and this coroutine, so it can still be read after the page is
    // destroyed. It stays empty when the user leaves without picking.
    auto result = std::make_shared<std::optional<DocFile>>();
    // Connected before the wait on the same signal, because Qt runs slots in connection order: the
    // file is stored before the wait can end.
    connect(page, &LibraryFilePickerScreen::picked, page, [result](const DocFile& file) { *result = file; });
    navigator->push(page);
    co_await signalOrGone(page, &LibraryFilePickerScreen::picked);
    co_return *result;
}

void LibraryFilePickerScreen::setFilter(const QString& typed)
{
    // Trimmed and lowercased once here, so "Plan" and "plan " are the same filter and cause no
    // second rebuild.
    const QString filter = typed.trimmed().toLower();
    if (filter == _filter)
        return;
    _filter = filter;
    rebuild();
}

void LibraryFilePickerScreen::_moved()
{
    // Every folder opens unfiltered; the field is cleared with it so what it shows stays true.
    _filter.clear();
    if (_field) {
        // Keeps the line edit from reporting this clear as typing, which would call setFilter in
        // the middle of a move.
        const QSignalBlocker quiet(_field->field());
        _field->field()->clear();
    }
}

QWidget* LibraryFilePickerScreen::_buildListing(const DocContents& contents)
{
    const auto passes = [this](const QString& name) {
        // The filter sees the bare name for files too, not the label with the extension that the
        // row shows.
        return _filter.isEmpty() || name.toLower().contains(_filter);
    };
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    int shown = 0;
    for (const DocFolder& folder : contents.folders) {
        if (!passes(folder.name))
            continue;
        QAbstractButton* row = tapRow(mutedGlyph(AppIcon::folder, 24), folder.name, QString(),
                                      mutedGlyph(AppIcon::chevronForward, 20), list);
        row->setObjectName(u"folderRow"_s);
        row->setProperty("folderId", folder.id);
        const QString id = folder.id;
        const QString name = folder.name;
        connect(row, &QAbstractButton::clicked, this, [this, id, name] { open(id, name); });
        rows->addWidget(row);
        ++shown;
    }
    for (const DocFile& file : contents.files) {
        if (!passes(file.name))
            continue;
        QAbstractButton* row = tapRow(new FileTypeIcon(file.ext(), 30),
                                      fileNameWithExt(file.name, file.ext()), file.sizeLabel, nullptr, list);
        row->setObjectName(u"fileRow"_s);
        row->setProperty("fileId", file.id);
        // Captures its own copy of the file, since the row outlives the contents passed in. The
        // signal comes before the pop, so choose has its result before the page can go.
        connect(row, &QAbstractButton::clicked, this, [this, file] {
            Q_EMIT picked(file);
            PageNavigator::maybePop(this);
        });
        rows->addWidget(row);
        ++shown;
    }
    if (shown == 0) {
        // Still without a parent at this point, so nothing else would free it.
        delete list;
        auto* empty = new EmptyState(AppIcon::folder, _filter.isEmpty() ? L10n::t(u"This folder is empty."_s)
                                                                        : L10n::t(u"No matches."_s));
        empty->setObjectName(u"pickerEmpty"_s);
        return empty;
    }
    rows->addStretch(1);
    auto* scroll = new KitScrollArea;
    scroll->setContent(list);
    return scroll;
}

} // namespace quorvel
