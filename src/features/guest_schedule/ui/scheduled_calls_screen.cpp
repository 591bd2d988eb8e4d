/*
 * Shows the host's scheduled calls as a list of cards and runs what can be done with each one. The
 * constructor builds three interchangeable bodies (spinner, empty notice, list) and starts the
 * first load; after that load() changes the shared state, _calls and _loading, and _show() redraws
 * the body from it. A card opens the details page when pressed, or an actions sheet through its
 * "more" button. The actions are coroutines: each checks that the screen still exists after an
 * await before touching it, reports the result in a message where it has one, and loads again when
 * the list may have changed.
 */
#include "features/guest_schedule/ui/scheduled_calls_screen.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/content_width_limiter.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/list_screen_frame.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/reload_key.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "features/guest/guest_host_repository.h"
#include "features/guest/guest_providers.h"
#include "features/guest_schedule/ui/schedule_call_screen.h"
#include "features/guest_schedule/ui/schedule_rules.h"
#include "features/guest_schedule/ui/scheduled_call_details_screen.h"
#include "features/guest_schedule/ui/scheduling_parts.h"
#include "session/session_clock_provider.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A function rather than a stored colour, so it can be handed over as a colour source and reads
// the palette current at each call.
QColor liveRed()
{
    return KitPalette::current().danger;
}

// One entry of the actions sheet.
TapCard* scheduledActionRow(const QString& objectName, AppGlyph glyph, const QString& label,
                            std::function<QColor()> color, bool highlighted, QWidget* parent)
{
    // The same colour function goes to the icon and the text, so the two match; the label also
    // serves as the accessible name.
    auto* row = new TapCard(TapCard::Look::row, parent);
    row->setObjectName(objectName);
    row->setText(label);
    row->setAccessibleName(label);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(Space::xl, Space::lg, Space::xl, Space::lg);
    line->setSpacing(Space::lg);
    line->addWidget(new AppIconView(glyph, IconSize::action, color, row));
    auto* text = new KitText(label, highlighted ? TextStyle::bodySemibold : TextStyle::body, color, row);
    line->addWidget(text, 1);
    return row;
}

} // namespace

// The order at the end matters: load() runs straight into _show() before its first await, and
// _show() uses _body, _list and the pages, so everything must be built before it is spawned.
ScheduledCallsScreen::ScheduledCallsScreen(ProviderScope& scope, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
{
    setObjectName(u"scheduledCallsScreen"_s);
    // Created without a tooltip because its text and icon depend on _showPast; _showToggle() fills
    // them in before the constructor ends.
    _toggle = schedule_parts::iconButton(u"scheduledPastToggle"_s, AppIcon::schedule, QString(), this);
    connect(_toggle, &QToolButton::clicked, this, &ScheduledCallsScreen::toggleShowPast);
    QPushButton* refresh = ListScreenFrame::newRefreshButton(this);
    refresh->setObjectName(u"scheduledRefresh"_s);
    connect(refresh, &QPushButton::clicked, this, [this] { spawn(load()); });

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(Space::xl, Space::lg, Space::xl, Space::lg);
    column->setSpacing(Space::lg);
    _body = new QStackedWidget(content);
    column->addWidget(_body, 1);

    // The pages are made without a parent; adding them to _body makes the stack their owner.
    _spinnerPage = new QWidget;
    auto* spinnerColumn = new QVBoxLayout(_spinnerPage);
    auto* spinner = new ProgressSpinner(ProgressSpinner::kDefaultSize, _spinnerPage);
    spinner->setObjectName(u"scheduledLoading"_s);
    spinnerColumn->addWidget(spinner, 1, Qt::AlignCenter);
    _body->addWidget(_spinnerPage);

    _emptyPage = new QWidget;
    _emptyPage->setObjectName(u"scheduledEmpty"_s);
    auto* emptyColumn = new QVBoxLayout(_emptyPage);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(
        new AppIconView(AppIcon::calendar, IconSize::heroSmall, &KitPalette::currentMuted, _emptyPage), 0,
        Qt::AlignHCenter);
    // Left empty here, since the wording differs between the upcoming and the past view; _show()
    // sets it each time this page is chosen.
    _emptyHeading =
        new KitText(QString(), TextStyle::bodyLargeSemibold, &KitPalette::currentTitle, _emptyPage);
    _emptyHeading->setObjectName(u"scheduledEmptyHeading"_s);
    _emptyHeading->setAlignment(Qt::AlignHCenter);
    emptyColumn->addWidget(_emptyHeading);
    auto* hint = new KitText(L10n::t(u"Schedule a call to invite members and guests."_s), TextStyle::body,
                             &KitPalette::currentMuted, _emptyPage);
    hint->setObjectName(u"scheduledEmptyHint"_s);
    hint->setAlignment(Qt::AlignHCenter);
    emptyColumn->addWidget(hint);
    // Stretch 1 above and 2 below places the notice a little above the middle: with 300 px to
    // spare, 100 go above it and 200 below.
    emptyColumn->addStretch(2);
    _body->addWidget(_emptyPage);

    auto* scroll = new KitScrollArea;
    _listPage = scroll;
    auto* listHost = new QWidget;
    _list = new QVBoxLayout(listHost);
    _list->setContentsMargins(0, 0, 0, 0);
    _list->setSpacing(Space::xs);
    scroll->setContent(listHost);
    _body->addWidget(_listPage);

    // Sits below _body and not inside one of its pages, so a call can be scheduled while the
    // spinner, the empty notice or the list is showing.
    _schedule = KitButton::filled(L10n::t(u"Schedule"_s), content, AppIcon::add);
    _schedule->setObjectName(u"scheduleNewCall"_s);
    connect(_schedule, &QPushButton::clicked, this, [this] { spawn(scheduleNew()); });
    column->addWidget(_schedule, 0, Qt::AlignRight);

    _page = new PageScaffold(L10n::t(u"Scheduled calls"_s),
                             new ContentWidthLimiter(content, ContentWidthLimiter::kPageMaxWidth),
                             {_toggle, refresh});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_page);
    ReloadKey::install(this, [this] { spawn(load()); });
    _showToggle();
    _show();
    spawn(load());
}

// Fetches the list for the current _showPast and redraws twice: at once with the spinner, then
// with the answer. The shared pointer to the repository stays in the coroutine, which keeps the
// object alive until the request is done.
QCoro::Task<> ScheduledCallsScreen::load()
{
    const QPointer<ScheduledCallsScreen> self(this);
    // Numbers the loads so that the newest wins. If load 1 is waiting and the toggle starts load
    // 2, _loadAsked is 2; the answer to load 1 compares 1 with 2 and is dropped, whichever arrives
    // first, and the spinner stays until load 2 answers.
    const int asked = ++_loadAsked;
    _loading = true;
    _show();
    std::shared_ptr<GuestHostRepository> repository = _scope.read(guestHostRepositoryProvider);
    const bool past = _showPast;
    QList<ScheduledCall> calls = co_await repository->listScheduled(past);
    // Closed meanwhile, or a newer load (a toggle, a pull) started: this answer is not the list asked for.
    if (!self || asked != _loadAsked)
        co_return;
    // Both fields are set before _show(), which would otherwise draw the spinner or the previous
    // list.
    _calls = calls;
    _loading = false;
    _show();
}

// The flag is flipped first because load() reads it when it starts; a request still running for
// the other view is discarded by its number.
void ScheduledCallsScreen::toggleShowPast()
{
    _showPast = !_showPast;
    _showToggle();
    spawn(load());
}

void ScheduledCallsScreen::_showToggle()
{
    // The tip names what the next press will do, not what is shown now: while past calls are
    // listed it reads "Upcoming only".
    const QString tip = _showPast ? L10n::t(u"Upcoming only"_s) : L10n::t(u"Show past"_s);
    _toggle->setToolTip(tip);
    _toggle->setAccessibleName(tip);
    _toggle->setIcon(AppIcon::icon(_showPast ? AppIcon::eventNote : AppIcon::schedule,
                                   [] { return KitPalette::current().title; }));
}

// Redraws the body from _loading, _calls and _showPast alone, so it can be called after any change
// to them.
void ScheduledCallsScreen::_show()
{
    // Cards are rebuilt from scratch on each pass; without emptying the layout, new cards would be
    // appended after the old ones and their closing stretch.
    schedule_parts::clearLayout(_list);
    // Tested before the empty case: during the first load _calls is still empty, and the page
    // would otherwise claim there are no calls.
    if (_loading) {
        _body->setCurrentWidget(_spinnerPage);
        return;
    }
    if (_calls.isEmpty()) {
        _emptyHeading->setText(_showPast ? L10n::t(u"No calls found."_s) : L10n::t(u"No upcoming calls."_s));
        _body->setCurrentWidget(_emptyPage);
        return;
    }
    // as_const keeps the range loop from detaching, and so copying, the shared list.
    for (const ScheduledCall& call : std::as_const(_calls))
        _list->addWidget(_card(call));
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    _list->addStretch(1);
    _body->setCurrentWidget(_listPage);
}

// Builds the card for one call. `call` refers to an element of _calls, which the next load
// replaces, so the handlers below capture copies.
QWidget* ScheduledCallsScreen::_card(const ScheduledCall& call)
{
    auto* face = new QWidget;
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::lg);
    // Both colour choices are wrapped in ColorFn because a function pointer and a lambda have no
    // common type for the conditional operator.
    auto* icon = new AppIconView(call.isLive ? AppIcon::videocam : AppIcon::calendar, IconSize::large,
                                 call.isLive ? KitText::ColorFn(&liveRed)
                                             : KitText::ColorFn([] { return KitPalette::current().primary; }),
                                 face);
    icon->setObjectName(call.isLive ? u"scheduledLiveIcon"_s : u"scheduledCalendarIcon"_s);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xs);
    const QString title = schedule_rules::shownTitle(call.title);
    auto* titleText = new KitText(title, TextStyle::bodySemibold, &KitPalette::currentTitle, face);
    titleText->setObjectName(u"scheduledTitle"_s);
    titleText->setMaxLines(1);
    texts->addWidget(titleText);
    // A call without a usable local start gets an empty line here rather than a made-up time.
    const std::optional<QDateTime> local = call.localStart();
    auto* when = new KitText(local ? schedule_parts::mediumWhen(*local) : QString(), TextStyle::caption,
                             &KitPalette::currentMuted, face);
    when->setObjectName(u"scheduledWhen"_s);
    texts->addWidget(when);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(Space::sm);
    QString status;
    QColor statusColor = KitPalette::current().primary;
    // Ended is tested before live, so a call carrying both flags gets the "Ended" pill. For the
    // rest the text is worked out from the session clock when the card is built, and stands until
    // the next redraw.
    if (call.isEnded) {
        status = L10n::t(u"Ended"_s);
        statusColor = KitPalette::current().muted;
    } else if (call.isLive) {
        status = L10n::t(u"Live"_s);
        statusColor = liveRed();
    } else {
        status = schedule_rules::relativeStart(call, _scope.read(sessionClockProvider)->now());
    }
    auto addPill = [&](const QString& text, const QColor& color, const QString& name) {
        auto* pill = new AppPill(text, color, {}, face);
        pill->setObjectName(name);
        pills->addWidget(pill);
    };
    // relativeStart() may give no text; the pill is then left out instead of being drawn blank.
    if (!status.isEmpty())
        addPill(status, statusColor, u"scheduledStatusPill"_s);
    // Minutes are shown as they are, not split into hours: 90 gives "90m".
    addPill(QString::number(call.durationMinutes) + u'm', KitPalette::current().muted,
            u"scheduledDurationPill"_s);
    // With no recipients the pill is omitted, so "0 invited" does not appear.
    if (call.recipientCount >= 1)
        addPill(L10n::f(u"{0} invited"_s, {call.recipientCount}), KitPalette::current().muted,
                u"scheduledInvitedPill"_s);
    pills->addStretch(1);
    texts->addLayout(pills);
    row->addLayout(texts, 1);
    QToolButton* more =
        schedule_parts::iconButton(u"scheduledMore"_s, AppIcon::moreVert, L10n::t(u"More options"_s), face);
    connect(more, &QToolButton::clicked, this, [this, call] { openActions(call); });
    row->addWidget(more, 0, Qt::AlignTop);
    auto* card = new AppListCard(face, [this, call] { spawn(openDetails(call)); });
    // The invite id in the object name tells the cards apart, while the parts inside them share
    // the same names.
    card->setObjectName(u"scheduledCall_"_s + call.inviteId);
    card->setAccessibleName(title);
    return card;
}

// When the scheduling page closes without a call, nothing is announced and the list is left as it
// was.
QCoro::Task<> ScheduledCallsScreen::scheduleNew()
{
    const QPointer<ScheduledCallsScreen> self(this);
    const std::optional<ScheduledCall> made = co_await ScheduleCallScreen::scheduleNew(_scope, this);
    if (!self || !made)
        co_return;
    schedule_parts::showMessage(this, L10n::t(u"Call scheduled — invitations sent."_s));
    co_await load();
}

// `call` is taken by value, as in the other coroutines here: the caller's copy lives in a card's
// handler, and that card can be removed by a reload while this is suspended.
QCoro::Task<> ScheduledCallsScreen::openDetails(ScheduledCall call)
{
    const QPointer<ScheduledCallsScreen> self(this);
    const std::optional<bool> changed = co_await ScheduledCallDetailsScreen::show(_scope, this, call);
    // Comparing the optional with true treats both false and no value as unchanged, so the list is
    // fetched again just for a reported change.
    if (self && changed == true)
        co_await load();
}

// Opens the sheet of actions for one call. Each row dismisses the sheet and then passes the screen
// to its action, which works on the copy of the call taken when the sheet was opened.
void ScheduledCallsScreen::openActions(const ScheduledCall& call)
{
    auto* content = new QWidget;
    content->setObjectName(u"scheduledActions"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, Space::lg, 0, Space::lg);
    column->setSpacing(0);
    KitModalSheet* sheet = KitModalSheet::open(this, content);
    const QPointer<ScheduledCallsScreen> self(this);
    const auto primary = [] { return KitPalette::current().primary; };
    const auto plain = [] { return KitPalette::current().title; };
    // This helper captures by reference because it is used just while the sheet is being filled;
    // the click handler outlives that, so it holds its own copies of sheet, self and act.
    auto add = [&](const char* name, AppGlyph glyph, const QString& label, std::function<QColor()> color,
                   bool highlighted, std::function<void(ScheduledCallsScreen*)> act) {
        TapCard* row =
            scheduledActionRow(QString::fromLatin1(name), glyph, label, color, highlighted, content);
        column->addWidget(row);
        // With the sheet as context, the connection ends when the sheet is destroyed. The sheet is
        // dismissed before the action runs, so a page or question the action opens does not
        // compete with it.
        connect(row, &QAbstractButton::clicked, sheet, [sheet, self, act] {
            sheet->dismiss();
            if (self)
                act(self);
        });
    };
    add("actionStartNow", AppIcon::play, L10n::t(u"Start now"_s), primary, true,
        [call](ScheduledCallsScreen* s) { spawn(s->startNow(call)); });
    add("actionCopyLink", AppIcon::copy, L10n::t(u"Copy join link"_s), plain, false,
        [call](ScheduledCallsScreen* s) { s->copyLink(call); });
    add("actionResend", AppIcon::send, L10n::t(u"Re-send invitations"_s), plain, false,
        [call](ScheduledCallsScreen* s) { spawn(s->resend(call)); });
    // Rescheduling is offered until the call has started; the other rows do not depend on its
    // state.
    if (!call.isStarted)
        add("actionReschedule", AppIcon::edit, L10n::t(u"Reschedule"_s), plain, false,
            [call](ScheduledCallsScreen* s) { spawn(s->reschedule(call)); });
    add("actionCancelCall", AppIcon::close, L10n::t(u"Cancel call"_s), &liveRed, false,
        [call](ScheduledCallsScreen* s) { spawn(s->cancel(call)); });
}

// Reloads however hosting went, since hostCall() gives no result used here and the call's state
// may have changed meanwhile.
QCoro::Task<> ScheduledCallsScreen::startNow(ScheduledCall call)
{
    const QPointer<ScheduledCallsScreen> self(this);
    co_await schedule_parts::hostCall(this, _scope, call);
    if (self)
        co_await load();
}

void ScheduledCallsScreen::copyLink(const ScheduledCall& call)
{
    QGuiApplication::clipboard()->setText(call.joinUrl);
    schedule_parts::showMessage(this, L10n::t(u"Join link copied."_s));
}

// The answer picks the message; the list is not loaded again, as re-sending is not treated as a
// change to what the cards show.
QCoro::Task<> ScheduledCallsScreen::resend(ScheduledCall call)
{
    const QPointer<ScheduledCallsScreen> self(this);
    std::shared_ptr<GuestHostRepository> repository = _scope.read(guestHostRepositoryProvider);
    const bool sent = co_await repository->resendScheduled(call.inviteId, L10n::arabic());
    if (!self)
        co_return;
    schedule_parts::showMessage(this, sent ? L10n::t(u"Invitations re-sent."_s)
                                           : L10n::t(u"Couldn’t re-send. Please try again."_s));
}

// Announces and reloads after a save; leaving the edit page without saving does neither.
QCoro::Task<> ScheduledCallsScreen::reschedule(ScheduledCall call)
{
    const QPointer<ScheduledCallsScreen> self(this);
    const bool saved = co_await ScheduleCallScreen::edit(_scope, this, call);
    if (!self || !saved)
        co_return;
    schedule_parts::showMessage(this, L10n::t(u"Call rescheduled — everyone was re-notified."_s));
    co_await load();
}

// Asks first, then revokes by invite id. There are two awaits, and the screen can close during
// either, so `self` is tested after each one.
QCoro::Task<> ScheduledCallsScreen::cancel(ScheduledCall call)
{
    const QPointer<ScheduledCallsScreen> self(this);
    const bool confirmed = co_await schedule_parts::confirmCancel(this);
    if (!self || !confirmed)
        co_return;
    std::shared_ptr<GuestHostRepository> repository = _scope.read(guestHostRepositoryProvider);
    const bool cancelled = co_await repository->revoke(call.inviteId);
    if (!self)
        co_return;
    // On failure the cards stay as they are, with no reload, so the call remains listed and the
    // action can be tried again.
    if (!cancelled) {
        schedule_parts::showMessage(this, L10n::t(u"Couldn’t cancel. Please try again."_s));
        co_return;
    }
    schedule_parts::showMessage(this, L10n::t(u"Call cancelled."_s));
    co_await load();
}

} // namespace quorvel
