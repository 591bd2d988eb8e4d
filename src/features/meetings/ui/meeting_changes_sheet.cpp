/*
 * Builds the sheet that lists what changed in a meeting's pack and runs it as an awaitable dialog.
 * The constructor lays out a header, a summary with the number of items, a scrolling list and two
 * buttons, while _row makes the cards and two static helpers word their subtitles. The buttons
 * only emit chosen; showMeetingChangesDialog stores the action and dismisses the modal around the
 * sheet. The awaiting caller gets that action, or an empty optional when the sheet closes without
 * one.
 */
#include "features/meetings/ui/meeting_changes_sheet.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/detail_parts.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace detail_parts;

namespace {

const QColor kAddedTone = QColor::fromRgba(KitPalette::kGreen);
const QColor kUpdatedTone = QColor::fromRgba(KitPalette::kDeepBlue);

// The text colour and the tinted background derive from one tone, so a caller picks a single
// colour for both.
KitText* badge(const QString& text, QColor tone, QWidget* parent)
{
    KitText* label = colored(text, tone, parent, QFont::Bold, FontSize::overline);
    label->setObjectName(u"changeBadge"_s);
    // Asks Qt to paint the style sheet's background, which a custom QWidget subclass does not do
    // by itself.
    label->setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the alpha in the colour's name; the default form of name() would drop it.
    label->setStyleSheet(
        u"background: %1; border-radius: 6px;"_s.arg(KitPalette::tint(tone, 0.14).name(QColor::HexArgb)));
    label->setContentsMargins(Space::sm, Space::xxs, Space::sm, Space::xxs);
    label->setMaxLines(1);
    // A badge is one short word, kept whole.
    label->setMinimumWidth(QFontMetrics(label->textFont()).horizontalAdvance(text) + Space::lgPlus);
    return label;
}

} // namespace

QString MeetingChangesSheet::packSubtitle(const MeetingChanges& changes)
{
    // A version below 1 on either side means there is no pair to show. Cached 0 and server 3 give
    // the plain sentence, cached 2 and server 3 give "version 2 → 3".
    if (changes.cachedVersion < 1 || changes.serverVersion < 1)
        return L10n::t(u"Refresh required to download the latest pack."_s);
    return L10n::f(u"Refresh required — version {0} → {1}"_s, {changes.cachedVersion, changes.serverVersion});
}

QString MeetingChangesSheet::attachmentSubtitle(const MeetingAttachmentChange& change)
{
    // For an invalid time the string is empty, and _row then leaves the subtitle label out instead
    // of adding a blank line.
    if (!change.uploadedOn.isValid())
        return {};
    // The locale is fixed, so month names and the AM/PM mark stay English whatever the system
    // language. AP also switches hh to the 12-hour clock: 14:05 local time reads 02:05 PM.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(change.uploadedOn.toLocalTime(), u"dd MMM yyyy, hh:mm AP"_s);
}

// The changes are read only while the sheet is being built and no copy is kept, so a different set
// of changes needs a new sheet.
MeetingChangesSheet::MeetingChangesSheet(const MeetingChanges& changes, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"meetingChangesSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::xxxl, Space::lg, Space::xxxl, Space::xxxl);
    column->setSpacing(Space::lg);
    auto* header = new QHBoxLayout;
    header->setSpacing(Space::mdPlus);
    header->addWidget(new AppIconView(
        AppIcon::sync, IconSize::large, [] { return QColor::fromRgba(KitPalette::kOchre); }, this));
    header->addWidget(bold(L10n::t(u"Meeting Changes"_s), this, FontSize::title), 1);
    column->addLayout(header);
    // One item has a sentence of its own; any other count, zero included, goes through the plural
    // template.
    const int items = changes.itemCount();
    KitText* summary = muted(
        items == 1
            ? L10n::t(u"1 item has been added or updated since you last viewed this meeting."_s)
            : L10n::f(u"{0} items have been added or updated since you last viewed this meeting."_s, {items}),
        this);
    summary->setObjectName(u"changesSummary"_s);
    column->addWidget(summary);

    auto* list = new QWidget;
    // _row parents each card to the sheet. Adding it to this layout moves it under list, which is
    // what makes it scroll with the others.
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(Space::md);
    if (changes.packChanged)
        rows->addWidget(_row(L10n::t(u"PACK"_s), QColor::fromRgba(KitPalette::kOchre),
                             L10n::t(u"Meeting pack was updated"_s), packSubtitle(changes), true));
    for (const MeetingAttachmentChange& change : changes.attachments) {
        // Any kind other than added is shown as an update.
        const bool added = change.kind == MeetingChangeKind::added;
        rows->addWidget(_row(added ? L10n::t(u"NEW"_s) : L10n::t(u"UPDATED"_s),
                             added ? kAddedTone : kUpdatedTone,
                             change.fileName.isEmpty() ? L10n::t(u"Attachment"_s) : change.fileName,
                             attachmentSubtitle(change), false));
    }
    // The stretch takes up spare height, which keeps a short list at the top instead of spreading
    // its cards apart.
    rows->addStretch(1);
    auto* scroll = new KitScrollArea(this);
    scroll->setContent(list);
    // A long list scrolls within this height instead of pushing the buttons further down.
    scroll->setMaximumHeight(Size::listMaxHeight);
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Space::mdPlus);
    QPushButton* later = KitButton::outlined(L10n::t(u"Later"_s), this);
    later->setObjectName(u"changesLaterButton"_s);
    QPushButton* update = KitButton::filled(L10n::t(u"Update now"_s), this, AppIcon::download);
    update->setObjectName(u"changesUpdateButton"_s);
    buttons->addWidget(later, 1);
    buttons->addWidget(update, 1);
    column->addLayout(buttons);
    connect(later, &QPushButton::clicked, this, [this] { Q_EMIT chosen(MeetingChangesAction::later); });
    connect(update, &QPushButton::clicked, this, [this] { Q_EMIT chosen(MeetingChangesAction::update); });
}

// The pack flag selects the object name and the trailing icon only; wording and tone come from the
// caller.
QWidget* MeetingChangesSheet::_row(const QString& badgeText, QColor tone, const QString& title,
                                   const QString& subtitle, bool pack)
{
    QWidget* row = card(pack ? u"packChangeRow"_s : u"attachmentChangeRow"_s, this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(Space::lg, Space::mdPlus, Space::lg, Space::mdPlus);
    line->setSpacing(Space::mdPlus);
    line->addWidget(badge(badgeText, tone, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    KitText* titleText = plain(title, row);
    titleText->setObjectName(u"changeTitle"_s);
    titleText->setMaxLines(2);
    texts->addWidget(titleText);
    if (!subtitle.isEmpty()) {
        KitText* sub = muted(subtitle, row, FontSize::caption);
        sub->setObjectName(u"changeSubtitle"_s);
        texts->addWidget(sub);
    }
    line->addLayout(texts, 1);
    line->addWidget(
        new AppIconView(
            pack ? AppIcon::description : AppIcon::link, IconSize::action, [tone] { return tone; }, row),
        0, Qt::AlignVCenter);
    return row;
}

QCoro::Task<std::optional<MeetingChangesAction>> showMeetingChangesDialog(QWidget* context,
                                                                          MeetingChanges changes)
{
    auto* sheet = new MeetingChangesSheet(changes);
    // Shared between this coroutine and the lambda below, so the value lives as long as either of
    // them needs it.
    auto choice = std::make_shared<std::optional<MeetingChangesAction>>();
    const QPointer<KitModalSheet> modal = KitModalSheet::open(context, sheet);
    // With the modal as the connection's context, the lambda is disconnected when the modal is
    // destroyed.
    QObject::connect(sheet, &MeetingChangesSheet::chosen, modal,
                     [choice, modal](MeetingChangesAction action) {
                         *choice = action;
                         // The choice is stored before this call, because closing the modal can
                         // resume the coroutine that reads it.
                         modal->dismiss();
                     });
    // Also ends when the sheet goes with its window unanswered: a dismissal.
    co_await signalOrGone(modal.data(), &KitModalSheet::closed);
    co_return *choice;
}

} // namespace quorvel
