/*
 * Shows one announcement as a header card, a message card and an attachments card, and downloads
 * an attached file when its row is clicked. The cards are built once in the constructor from
 * _item. After that only the attachment rows change: openAttachment checks a click, _download runs
 * it, and _showRow redraws the row from _downloading, the set of file indexes under way.
 */
#include "features/announcements/ui/announcement_detail_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/open_file.h"
#include "core/widgets/app_card_title.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_info_row.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_section_label.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/content_width_limiter.h"
#include "core/widgets/file_type_icon.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "features/announcements/announcements_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kFileIconSize = 32;
constexpr int kRowIconSize = 20;

// Clears the layout's default margins, so spacing inside a card comes from the card and the given
// value alone.
QVBoxLayout* columnOf(QWidget* w, int spacing = 8)
{
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

AnnouncementDetailScreen::AnnouncementDetailScreen(ProviderScope& scope, AnnouncementItem item,
                                                   QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _item(std::move(item))
{
    setObjectName(u"announcementDetailScreen"_s);
    auto* scroll = new KitScrollArea;
    auto* content = new QWidget;
    QVBoxLayout* list = columnOf(content, 0);
    list->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::lg);
    list->addWidget(_headerCard());
    // A message of nothing but whitespace gets no card.
    const QString message = _item.message.trimmed();
    if (!message.isEmpty())
        list->addWidget(_messageCard(message));
    if (!_item.attachments.isEmpty())
        list->addWidget(_attachmentsCard());
    list->addStretch(1);
    scroll->setContent(content);
    auto* page =
        new PageScaffold(L10n::t(u"Announcement"_s),
                         new ContentWidthLimiter(scroll, ContentWidthLimiter::kPageMaxWidth), {}, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
}

QWidget* AnnouncementDetailScreen::_headerCard()
{
    auto* content = new QWidget;
    QVBoxLayout* lines = columnOf(content);
    auto* title = new AppCardTitle(_item.subject, AppCardTitle::kDetailPageLines);
    title->setObjectName(u"announcementSubject"_s);
    lines->addWidget(title);
    // The pill line is added only when it has a pill, as an empty one would still take up the
    // column's spacing. Both pills can show together.
    if (_item.isNew || _item.isArchived) {
        auto* pills = new QHBoxLayout;
        pills->setSpacing(Space::sm);
        if (_item.isNew)
            pills->addWidget(new AppPill(L10n::t(u"NEW"_s), QColor::fromRgba(KitPalette::kAmber)));
        if (_item.isArchived)
            pills->addWidget(new AppPill(L10n::t(u"Archived"_s), KitPalette::current().muted));
        pills->addStretch(1);
        lines->addLayout(pills);
    }
    if (!_item.groupLabel.isEmpty())
        lines->addWidget(new AppInfoRow(AppIcon::group, _item.groupLabel));
    if (!_item.publishedLabel.isEmpty())
        lines->addWidget(new AppInfoRow(AppIcon::schedule, _item.publishedLabel));
    return new AppListCard(content);
}

QWidget* AnnouncementDetailScreen::_messageCard(const QString& message)
{
    auto* content = new QWidget;
    QVBoxLayout* lines = columnOf(content);
    lines->addWidget(new AppSectionLabel(L10n::t(u"Message"_s)));
    // Selectable, so a member can copy a part of it.
    auto* text = new QLabel(message);
    text->setObjectName(u"announcementMessage"_s);
    text->setWordWrap(true);
    // Without this QLabel guesses the format, and a message that looks like HTML would be rendered
    // as such instead of shown literally.
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setAccessibleName(message);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, KitPalette::current().title);
    text->setPalette(palette);
    lines->addWidget(text);
    auto* card = new AppListCard(content);
    card->setObjectName(u"announcementMessageCard"_s);
    return card;
}

// Builds one row per file and keeps its row, icon and spinner under the file's position in the
// list. The position, not the server's index, is the key, because a file may have no index.
QWidget* AnnouncementDetailScreen::_attachmentsCard()
{
    auto* content = new QWidget;
    QVBoxLayout* lines = columnOf(content, 2);
    lines->addWidget(new AppSectionLabel(L10n::f(u"Attachments ({0})"_s, {_item.attachments.size()})));
    for (qsizetype i = 0; i < _item.attachments.size(); ++i) {
        const AnnouncementAttachment& file = _item.attachments.at(i);
        auto* row = new TapCard(TapCard::Look::row);
        row->setObjectName(u"announcementAttachment_%1"_s.arg(i));
        row->setText(file.fileName);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(Space::md, Space::md, Space::md, Space::md);
        layout->setSpacing(Space::lg);
        layout->addWidget(FileTypeIcon::forName(file.fileName, kFileIconSize));
        auto* name = new KitText(file.fileName, TextStyle::body, [] { return KitPalette::current().title; });
        name->setMaxLines(1);
        layout->addWidget(name, 1);
        auto* icon =
            new AppIconView(AppIcon::download, kRowIconSize, [] { return KitPalette::current().primary; });
        auto* spinner = new ProgressSpinner(kRowIconSize);
        spinner->hide();
        layout->addWidget(icon);
        layout->addWidget(spinner);
        // Captures the position alone; openAttachment looks the file up again and checks its state
        // at the time of the click.
        connect(row, &QAbstractButton::clicked, this, [this, i] { openAttachment(i); });
        _rows.insert(i, row);
        _icons.insert(i, icon);
        _spinners.insert(i, spinner);
        // Comes after the three inserts, as _showRow fetches the widgets from them. The layout has
        // already made the icon a child of the row, so showing it opens no window of its own.
        _showRow(i);
        lines->addWidget(row);
    }
    auto* card = new AppListCard(content);
    card->setObjectName(u"announcementAttachments"_s);
    return card;
}

// Derives the row's look from the file's index and _downloading, so it has to be called after each
// change to that set. The two numbers can differ: the file at position 0 may have index 3, and
// then 3 is what the set holds. A file without an index shows neither icon nor spinner, and its
// row is disabled.
void AnnouncementDetailScreen::_showRow(qsizetype position)
{
    const std::optional<qint64> index = _item.attachments.at(position).index;
    const bool busy = index && _downloading.contains(*index);
    // A file without a usable index cannot be asked for; a downloading one is not tapped again.
    _rows.value(position)->setEnabled(index && !busy);
    _icons.value(position)->setVisible(index && !busy);
    _spinners.value(position)->setVisible(busy);
}

void AnnouncementDetailScreen::openAttachment(qsizetype position)
{
    // A position outside the list is ignored, so at() below is not reached with it.
    if (position < 0 || position >= _item.attachments.size())
        return;
    const std::optional<qint64> index = _item.attachments.at(position).index;
    // Repeats the condition of the disabled row, because this method can also be called without a
    // click. It also guarantees the index that _download dereferences.
    if (!index || _downloading.contains(*index))
        return;
    spawn(_download(position));
}

// Marks the file as downloading, fetches its bytes, then saves and opens them. The screen may be
// destroyed during either wait, so what is needed afterwards is copied into locals first and
// members are touched again only after the check of self.
QCoro::Task<> AnnouncementDetailScreen::_download(qsizetype position)
{
    QPointer<AnnouncementDetailScreen> self(this);
    const AnnouncementAttachment file = _item.attachments.at(position);
    // Relies on openAttachment having checked that there is an index.
    const qint64 index = *file.index;
    // Done before the first co_await, so a second click that arrives during the download finds the
    // index in the set and is dropped.
    _downloading.insert(index);
    _showRow(position);
    // The shared pointer keeps the repository alive until the download ends, even if the provider
    // lets go of it.
    const std::shared_ptr<AnnouncementsRepository> repository = _scope.read(announcementsRepositoryProvider);
    const QString id = _item.id;
    // Covers saving and opening as well as the download, so a failure in either step ends in the
    // same message and still reaches the clean-up below.
    try {
        const QByteArray bytes = co_await repository->downloadAttachment(id, index);
        co_await saveAndOpen(file.fileName, bytes);
    } catch (...) {
        // Goes through the global messenger and not through a member, so the failure is reported
        // even when the screen is gone.
        rootScaffoldMessengerKey.showMessage(
            L10n::f(u"Download failed: {0}"_s, {userErrorMessage(std::current_exception())}));
    }
    // Reached after success and failure alike; with the screen destroyed, _downloading and the
    // rows no longer exist.
    if (!self)
        co_return;
    // Frees the index before the row is redrawn, which brings the download icon back and lets the
    // file be fetched again.
    _downloading.remove(index);
    _showRow(position);
}

} // namespace quorvel
