/*
 * Builds the offline activity sheet and keeps it in step with two providers: the controller's
 * status drives the header and "Retry all", and the stored activity drives the list. The list is
 * never edited in place; a new activity value replaces the whole widget. Both actions are
 * coroutines that wait on the offline controller and then invalidate the activity provider, which
 * brings the new rows in through _showActivity. The sheet may close during such a wait, so each
 * action checks that it still exists before it touches a member again.
 */
#include "features/offline/ui/offline_activity_center.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/centred_holder.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/offline/offline_texts.h"
#include "session/offline_controller_provider.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

AppIcon::Glyph changeIcon(OfflineChangeType type)
{
    switch (type) {
    case OfflineChangeType::annotationAdd:
    case OfflineChangeType::annotationUpdate:
    case OfflineChangeType::annotationDelete:
        return AppIcon::edit;
    case OfflineChangeType::noteAdd:
    case OfflineChangeType::noteUpdate:
    case OfflineChangeType::noteDelete:
        return AppIcon::stickyNote;
    case OfflineChangeType::commentAdd:
        return AppIcon::chat;
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can point
    // out a type left out.
    return AppIcon::edit;
}

KitText::ColorFn muted()
{
    // A function rather than a colour, so the palette is read whenever the text asks for it and
    // not once when the sheet is built.
    return [] { return KitPalette::current().muted; };
}

} // namespace

// The scope and the clock are kept as references, so both must outlive the sheet.
OfflineActivitySheet::OfflineActivitySheet(ProviderScope& scope, Clock* clock, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _clock(clock ? *clock : Clock::system())
{
    setObjectName(u"offlineActivitySheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::xxl, Space::md, Space::xxl, Space::xl);
    column->setSpacing(Space::lg);

    auto* header = new QHBoxLayout;
    header->setSpacing(Space::lg);
    // Glyph and colour are a starting state; _showStatus sets both from the real status.
    _stateIcon = new AppIconView(
        AppIcon::cloudDone, 28, [] { return QColor(offline_colors::kPending); }, this);
    header->addWidget(_stateIcon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    auto* title = new KitText(
        L10n::t(u"Offline activity"_s), TextStyle::titleBold, [] { return KitPalette::current().title; },
        this);
    title->setObjectName(u"offlineActivityTitle"_s);
    texts->addWidget(title);
    _headerLine = new KitText(QString(), TextStyle::label, muted(), this);
    _headerLine->setObjectName(u"offlineActivityHeaderLine"_s);
    texts->addWidget(_headerLine);
    header->addLayout(texts, 1);
    column->addLayout(header);

    // Holds the one list widget that _showActivity swaps. Its stretch gives the list the height
    // that the header and the buttons leave over.
    _listHolder = new QVBoxLayout;
    column->addLayout(_listHolder, 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(Space::md);
    _retryAll = KitButton::filled(L10n::t(u"Retry all"_s), this, AppIcon::sync);
    _retryAll->setObjectName(u"offlineRetryAll"_s);
    // A click handler cannot await, so the task is handed to spawn.
    connect(_retryAll, &QPushButton::clicked, this, [this] { spawn(retryAll()); });
    _clear = KitButton::outlined(L10n::t(u"Clear"_s), this);
    _clear->setIcon(AppIcon::icon(AppIcon::deleteOutline, [] { return KitPalette::current().danger; }));
    _clear->setObjectName(u"offlineClear"_s);
    connect(_clear, &QPushButton::clicked, this, [this] { spawn(confirmClear()); });
    actions->addWidget(_retryAll, 1);
    actions->addWidget(_clear, 1);
    column->addLayout(actions);

    // The watches come last because their handlers write to the header, the holder and the button
    // made above.
    scope.watch(this, offlineControllerProvider, &OfflineActivitySheet::_showStatus);
    scope.watch(this, offlineActivityProvider, &OfflineActivitySheet::_showActivity);
}

// The age in the header line is worked out here alone, so it moves on with the next status and not
// with the clock.
void OfflineActivitySheet::_showStatus(const OfflineGlobalStatus& status)
{
    _stateIcon->setGlyph(status.isOnline ? AppIcon::cloudDone : AppIcon::cloudOff);
    const QColor tone = status.isOnline ? offline_colors::kPending : offline_colors::kAttention;
    // Captured by value, as the icon keeps the function after this local is gone.
    _stateIcon->setColor([tone] { return tone; });
    _headerLine->setText(offlineHeaderLine(status, _clock.now()));
    // Failed changes count too: with 0 pending and 2 failed the button is still enabled.
    _retryAll->setEnabled(status.pendingCount + status.failedCount > 0);
}

void OfflineActivitySheet::_showActivity(const AsyncValue<OfflineActivity>& activity)
{
    QWidget* next = nullptr;
    // The value is asked for first, so a state that holds both a value and an error shows the
    // list. With neither, the load is still running and the spinner shows.
    if (const OfflineActivity* loaded = activity.valueOrNull()) {
        next = _buildList(*loaded);
    } else if (activity.error()) {
        auto* text = new KitText(L10n::t(u"Could not load activity"_s), TextStyle::body, muted());
        next = centredHolder(text);
        next->setObjectName(u"offlineActivityError"_s);
    } else {
        next = centredHolder(new ProgressSpinner);
        next->setObjectName(u"offlineActivityLoading"_s);
    }
    if (_list) {
        // Out of the layout at once; deleted from the event loop, as this may run inside its own button.
        _list->hide();
        _list->deleteLater();
    }
    _list = next;
    _listHolder->addWidget(_list, 1);
}

// Votes come first in the order the store gave them, then the changes from newest to oldest. The
// empty state needs both lists to be empty.
QWidget* OfflineActivitySheet::_buildList(const OfflineActivity& activity)
{
    if (activity.changes.isEmpty() && activity.votes.isEmpty()) {
        auto* empty = new EmptyState(AppIcon::cloudDone, L10n::t(u"Everything is up to date"_s));
        empty->setObjectName(u"offlineActivityEmpty"_s);
        return empty;
    }
    // Read once, so all rows are measured against the same moment.
    const QDateTime now = _clock.now();
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::xs);
    for (const OfflineVote& vote : activity.votes) {
        QWidget* tile =
            _tile(AppIcon::ballot, L10n::f(u"Vote · {0}"_s, {vote.choice}), offlineAgo(vote.queuedUtc, now),
                  L10n::t(u"Pending"_s), offline_colors::kPending);
        tile->setObjectName(u"offlineVoteTile"_s);
        column->addWidget(tile);
    }
    // Copied because the activity is const and the sort works in place.
    QList<QueuedChange> changes = activity.changes;
    // The highest queue id goes first: 4, 9, 7 becomes 9, 7, 4. Equal ids keep the order they came
    // in.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const QueuedChange& a, const QueuedChange& b) { return a.queueId > b.queueId; });
    for (const QueuedChange& change : changes) {
        const OfflinePill pill = offlineStatusPill(change.status);
        QWidget* tile = _tile(changeIcon(change.changeType), offlineActionLabel(change.changeType),
                              offlineAgo(change.createdUtc, now), pill.text, pill.color);
        tile->setObjectName(u"offlineChangeTile"_s);
        column->addWidget(tile);
    }
    // Takes up the spare height, so a few rows stay together at the top instead of spreading out.
    column->addStretch(1);
    auto* scroll = new KitScrollArea;
    scroll->setObjectName(u"offlineActivityRows"_s);
    scroll->setContent(rows);
    return scroll;
}

// The labels, the icon and the badge are children of the tile, so they are deleted with it when
// the list is replaced.
QWidget* OfflineActivitySheet::_tile(AppIcon::Glyph icon, const QString& title, const QString& subtitle,
                                     const QString& pill, const QColor& pillColor)
{
    auto* tile = new QWidget;
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(Space::xs, Space::md, Space::xs, Space::md);
    row->setSpacing(Space::lg);
    row->addWidget(new AppIconView(
                       icon, IconSize::toolbar, [] { return KitPalette::current().muted; }, tile),
                   0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    auto* heading = new KitText(
        title, TextStyle::bodySemibold, [] { return KitPalette::current().title; }, tile);
    heading->setObjectName(u"offlineTileTitle"_s);
    texts->addWidget(heading);
    texts->addWidget(new KitText(subtitle, TextStyle::caption, muted(), tile));
    // The stretch lets the texts take the free width and pushes the pill to the right edge.
    row->addLayout(texts, 1);
    auto* badge = new AppPill(pill, pillColor, {}, tile);
    badge->setObjectName(u"offlineTilePill"_s);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    return tile;
}

QCoro::Task<> OfflineActivitySheet::retryAll()
{
    // The sheet can be closed while the sync runs. The guard is tested before `_scope`, since that
    // is a member and is reached through `this`.
    const QPointer<OfflineActivitySheet> self(this);
    co_await _scope.read(offlineControllerProvider.notifier).controller().triggerSync();
    if (self)
        _scope.invalidate(offlineActivityProvider);
}

QCoro::Task<> OfflineActivitySheet::confirmClear()
{
    // Guards the sheet across two waits, the question and the clearing, and is tested after each.
    const QPointer<OfflineActivitySheet> self(this);
    // Deleted once answered, not on close: the answer must reach this task first.
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(
        L10n::t(u"Clear offline data?"_s),
        L10n::t(
            u"Discards all queued offline changes and cached copies on this device. Anything not yet synced "
            "will be lost."_s),
        L10n::t(u"Clear"_s), window());
    dialog->open();
    // The event loop runs on while this waits, and the dialog is a child of the window, so it may
    // be gone by the time the answer is handled. That is why it is held in a QPointer and tested
    // before deleteLater.
    const int result = co_await dialogAnswer(dialog.data());
    if (dialog)
        dialog->deleteLater();
    // Anything but Accepted leaves the data alone, and so does an accepted answer when the sheet
    // has gone in the meantime.
    if (result != QDialog::Accepted || !self)
        co_return;
    co_await _scope.read(offlineControllerProvider.notifier).controller().clear();
    if (self)
        _scope.invalidate(offlineActivityProvider);
}

QCoro::Task<> showOfflineActivityCenter(QWidget* context, ProviderScope& scope, Clock* clock)
{
    // Made without a parent, then handed to the modal sheet as its content.
    auto* sheet = new OfflineActivitySheet(scope, clock);
    KitModalSheet* modal = KitModalSheet::open(context, sheet,
                                               KitSheetHeight::draggable(OfflineActivitySheet::kStartShare,
                                                                         OfflineActivitySheet::kMinShare,
                                                                         OfflineActivitySheet::kMaxShare));
    co_await signalOrGone(modal, &KitModalSheet::closed);
}

} // namespace quorvel
