/*
 * Shows the member's guest calls and recent direct calls as one scrolling list, and lets each
 * direct call be placed again and each guest call be rejoined, ended or have its link copied.
 * load() gathers three sources one after the other and stores them together, then _show() throws
 * the old widgets away and builds the list afresh from the stored fields. A fall in the shared
 * count of busy screens, or the destruction of a guest call page opened from here, starts another
 * load. The coroutines can outlive the page, so they hold a QPointer to it and check it after
 * waiting before they touch a member.
 */
#include "features/calling/ui/calls_screen.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_section_label.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/calling/call_history.h"
#include "features/calls/busy_screens.h"
#include "features/calls/call_service.h"
#include "features/calls/calls_providers.h"
#include "features/calls/calls_routes.h"
#include "features/guest/guest_host_repository.h"
#include "features/guest/guest_providers.h"
#include "features/guest/guest_routes.h"
#include "features/messaging/messaging_providers.h"
#include "features/messaging/messaging_repository.h"
#include "router/screen_registry.h"
#include "session/dio_provider.h"
#include "session/session_clock_provider.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kCallsLeadSide = 40;
constexpr int kCallsShortcutSide = 56;
// Shared by incoming calls in the history and by guest calls that are live now.
constexpr QRgb kCallsLiveGreen = 0xFF1F7D32;

// A glyph in a tinted circle: the leading mark of a row.
class CallsLeadIcon : public QWidget {
public:
    CallsLeadIcon(AppGlyph glyph, QColor color, QWidget* parent)
        : QWidget(parent)
        , _glyph(glyph)
        , _color(color)
    {
        // The square fixed size is what makes the ellipse drawn over the whole rect a circle.
        setFixedSize(kCallsLeadSide, kCallsLeadSide);
        KitAccessibility::setDecorative(this);
    }
    QColor color() const { return _color; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = _color;
        // Only the disc is faint; the glyph on top is painted with the untouched _color, so both
        // follow from one colour.
        tint.setAlphaF(0.14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(QRectF(rect()));
        // The glyph takes half the width and is centred: in a 40 pixel circle it is 20 wide and
        // starts at 10, 10.
        const double side = width() * 0.5;
        AppIcon::paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), _glyph,
                       _color);
    }

private:
    AppGlyph _glyph;
    QColor _color;
};

// Reads an id that the answer may carry as text or as a number. A missing key, null, a boolean or
// a nested value gives an empty string, which callBack() takes as a failed start.
QString callTextOf(const QJsonObject& answer, const char* key)
{
    const QJsonValue value = answer.value(QLatin1StringView(key));
    if (value.isString())
        return value.toString();
    // Sixteen significant digits keep a long whole number in plain form: 12345678 becomes
    // "12345678", where the default six digits would give "1.23457e+07".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 16);
    return {};
}

} // namespace

CallsScreen::CallsScreen(ProviderScope& scope, QWidget* parent)
    : PageScaffold(L10n::t(u"Calls"_s), new QWidget, {}, parent)
    , _scope(scope)
{
    setObjectName(u"callsScreen"_s);
    _content = body();
    _column = new QVBoxLayout(_content);
    _column->setContentsMargins(0, 0, 0, 0);
    // _loading is still true here, so this first call puts up the spinner that stays until load()
    // has its results.
    _show();
    // The starting count is taken before connecting, so the first change is compared with the real
    // number of screens open now and not with zero.
    _busyScreens = busyScreens().value();
    connect(&busyScreens(), &BusyScreens::changed, this, &CallsScreen::_onBusyScreens);
    spawn(load());
}

void CallsScreen::_onBusyScreens(int value)
{
    // A call screen (or a live workspace) closed: the history has something new.
    const bool closed = value < _busyScreens;
    // The count is stored on rises as well as falls. Going 0, 1, 2, 1 loads once, at the last
    // step; without storing the rises, the step from 2 to 1 would be compared with 0 and missed.
    _busyScreens = value;
    if (closed)
        spawn(load());
}

QDateTime CallsScreen::_now() const
{
    // Uses the session's clock when there is one and the system clock otherwise. The result is in
    // local time, and both the history request and the texts of the rows are based on it.
    Clock* clock = _scope.read(sessionClockProvider);
    return (clock ? *clock : Clock::system()).now().toLocalTime();
}

QCoro::Task<> CallsScreen::load()
{
    QPointer<CallsScreen> self(this);
    // Each load takes the next number, and its results are kept only if no later load has started
    // by the time it finishes.
    const int generation = ++_loads;
    // Everything needed from the scope is read before the first wait. After a wait the page may be
    // gone, and its _scope member with it; the local shared pointers keep the client and
    // repositories alive meanwhile.
    const std::shared_ptr<HttpClient> client = _scope.read(dioProvider);
    const std::shared_ptr<MessagingRepository> messages = _scope.read(messagingRepositoryProvider);
    const std::shared_ptr<GuestHostRepository> guests = _scope.read(guestHostRepositoryProvider);
    const QDateTime now = _now();
    const QList<CallLogEntry> calls = co_await fetchCallHistory(client, now);
    QHash<QString, QString> titles;
    // The chat titles are an extra: if they cannot be fetched the calls are still listed, and
    // peerOf() falls back to "Call" for outgoing ones.
    try {
        const QList<ChatThread> threads = co_await messages->threads();
        for (const ChatThread& thread : threads)
            titles.insert(thread.threadId, thread.title);
    } catch (...) {
    }
    QList<HostCall> hostCalls;
    // A failure here leaves the guest call sections out but does not hold back the direct calls.
    try {
        hostCalls = co_await guests->listMyCalls();
    } catch (...) {
    }
    // The page is checked first because _loads is its member. If load 1 is slow and load 2 starts
    // meanwhile, load 1 finds _loads at 2 and drops its results, even when it ends last.
    if (!self || generation != _loads)
        co_return;
    // There is no wait between these assignments and _show(), so the list is never built from a
    // mix of two loads.
    _calls = calls;
    _threadTitles = titles;
    _hostCalls = hostCalls;
    _loading = false;
    _show();
}

QString CallsScreen::peerOf(const CallLogEntry& entry) const
{
    // An outgoing entry is named after its chat thread, looked up in the titles of the last load;
    // an incoming one carries the caller's name itself. Both have a fallback, so a row title is
    // never empty.
    if (entry.outgoing) {
        const QString title = _threadTitles.value(entry.threadId);
        return title.isEmpty() ? L10n::t(u"Call"_s) : title;
    }
    return entry.callerName.isEmpty() ? L10n::t(u"Unknown caller"_s) : entry.callerName;
}

QCoro::Task<> CallsScreen::callBack(CallLogEntry entry)
{
    // A second tap while a call is being started is ignored, whichever row it comes from. The flag
    // is set before the wait, so the two taps cannot both get through.
    if (_calling)
        co_return;
    _calling = true;
    QPointer<CallsScreen> self(this);
    // The name is worked out now, because a load that ends during the wait replaces _threadTitles.
    const QString peer = peerOf(entry);
    const std::shared_ptr<CallService> service = _scope.read(callServiceProvider);
    std::optional<QJsonObject> answer;
    try {
        answer = co_await service->startCall(entry.threadId, entry.video);
    } catch (...) {
        answer.reset();
    }
    if (!self)
        co_return;
    // Cleared before the answer is looked at, so that after a failed start the member can try
    // again.
    _calling = false;
    // One test covers three failures: the request threw, it gave no answer, or the answer has no
    // usable "callId".
    const QString callId = answer ? callTextOf(*answer, "callId") : QString();
    if (callId.isEmpty()) {
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Could not start the call."_s));
        co_return;
    }
    screenRegistry().push(this, _scope, CallRoute{callId, entry.threadId, peer, entry.video});
}

QStringList CallsScreen::hostMenuValues(const HostCall& call)
{
    // A running call with a link gives "copy" then "end"; an ended or expired one with a link
    // gives only "copy"; an ended or expired one without a link gives an empty list.
    QStringList values;
    if (!call.joinUrl.isEmpty())
        values << u"copy"_s;
    if (!call.isEnded && !call.isExpired)
        values << u"end"_s;
    return values;
}

QMenu* CallsScreen::hostMenu(const HostCall& call)
{
    // The page is the parent, so the menu goes with it at the latest. The menu button also asks
    // for deletion on close, since every click builds a new menu.
    auto* menu = new QMenu(this);
    menu->setObjectName(u"hostCallMenu"_s);
    for (const QString& value : hostMenuValues(call)) {
        if (value == "copy"_L1) {
            QAction* copy = menu->addAction(L10n::t(u"Copy link"_s));
            copy->setData(value);
            // The call is captured by value: a load that ends while the menu is open replaces
            // _hostCalls, and a reference into that list would dangle.
            connect(copy, &QAction::triggered, this, [this, call] { _copyLink(call); });
        } else {
            QAction* end = menu->addAction(L10n::t(u"End call"_s));
            end->setData(value);
            connect(end, &QAction::triggered, this, [this, call] { spawn(_endHostCall(call)); });
        }
    }
    return menu;
}

void CallsScreen::_copyLink(const HostCall& call)
{
    QGuiApplication::clipboard()->setText(call.joinUrl);
    rootScaffoldMessengerKey.showMessage(L10n::t(u"Link copied"_s));
}

QCoro::Task<> CallsScreen::_endHostCall(HostCall call)
{
    QPointer<CallsScreen> self(this);
    const std::shared_ptr<GuestHostRepository> guests = _scope.read(guestHostRepositoryProvider);
    bool ended = false;
    try {
        // An exception and a plain "false" end in the same message to the member; only a confirmed
        // end loads the list again.
        ended = co_await guests->endScheduled(call.inviteId);
    } catch (...) {
        ended = false;
    }
    if (!self)
        co_return;
    // The row is not changed by hand. The new load brings the ended state, which moves the call
    // from the ongoing to the past section.
    if (ended)
        co_await load();
    else
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Could not end the call."_s));
}

void CallsScreen::_meetGuest()
{
    _openGuestCall(MeetGuestRoute{});
}

void CallsScreen::_openGuestCall(const MeetGuestRoute& route)
{
    // Leaving a guest call opened from here ends it (a new one is made at once): this list then shows it
    // among the past calls, not with a "Rejoin" that could only fail.
    QWidget* page = screenRegistry().push(this, _scope, route);
    // The push may give no page, and then there is nothing to watch. With this list as the
    // connection's context, nothing is called if the list is destroyed before the guest page.
    if (page)
        connect(page, &QObject::destroyed, this, [this] { spawn(load()); });
}

void CallsScreen::_scheduledCalls()
{
    screenRegistry().push(this, _scope, ScheduledCallsRoute{});
}

void CallsScreen::_rejoinHost(const HostCall& call)
{
    // The invite id in the route is what makes the guest page start this existing invite;
    // _meetGuest() passes an empty route and so gets a new call.
    _openGuestCall(MeetGuestRoute{call.inviteId});
}

// --- layout ---------------------------------------------------------------------------------------------

QWidget* CallsScreen::_actionsRow()
{
    auto* row = new QWidget;
    row->setObjectName(u"callsActions"_s);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::lg);
    // Builds one shortcut card. The action is a pointer to a member function, called on this page
    // when the card is activated; the accent variant has a solid fill and the other a faint tint
    // of the same primary colour.
    const auto shortcut = [this, row](AppGlyph glyph, const QString& label, const QString& name, bool accent,
                                      void (CallsScreen::*action)()) {
        auto* face = new QWidget;
        auto* column = new QVBoxLayout(face);
        column->setSpacing(Space::sm);
        QColor tinted = KitPalette::current().primary;
        tinted.setAlphaF(0.12);
        const QColor fill = accent ? KitPalette::current().primary : tinted;
        // On the solid fill the ink is chosen to contrast with it; on the 12% tint the primary
        // colour itself stays readable.
        const QColor ink = accent ? KitPalette::contentOn(fill) : KitPalette::current().primary;
        auto* icon = new AppIconView(
            glyph, kCallsShortcutSide / 2.0, [ink] { return ink; }, face);
        icon->setFixedSize(kCallsShortcutSide, kCallsShortcutSide);
        // The coloured square behind the glyph comes from the palette's Window colour, which Qt
        // fills in only when this is switched on.
        icon->setAutoFillBackground(true);
        QPalette palette = icon->palette();
        palette.setColor(QPalette::Window, fill);
        icon->setPalette(palette);
        KitAccessibility::setDecorative(icon);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        auto* text = new KitText(
            label, TextStyle::labelSemibold, [] { return KitPalette::current().title; }, face);
        text->setMaxLines(1);
        text->setAlignment(Qt::AlignHCenter);
        column->addWidget(text);
        auto* card = new AppListCard(face, [this, action] { (this->*action)(); });
        card->setObjectName(name);
        card->setAccessibleName(label);
        card->setParent(row);
        return card;
    };
    layout->addWidget(shortcut(AppIcon::videocam, L10n::t(u"Meet a guest"_s), u"meetGuest"_s, true,
                               &CallsScreen::_meetGuest),
                      1);
    layout->addWidget(shortcut(AppIcon::calendar, L10n::t(u"Schedule a call"_s), u"scheduleCall"_s, false,
                               &CallsScreen::_scheduledCalls),
                      1);
    return row;
}

QWidget* CallsScreen::_tile(const CallLogEntry& entry)
{
    const QColor red(KitPalette::kRed);
    // Missed is tested first, here and in the glyph and kind below, so an entry that is both
    // missed and outgoing is shown as missed throughout.
    const QColor lead = entry.missed     ? red
                        : entry.outgoing ? KitPalette::current().primary
                                         : QColor(kCallsLiveGreen);
    const AppGlyph glyph = entry.missed ? AppIcon::phoneOff : entry.outgoing ? AppIcon::call : AppIcon::phone;
    auto* face = new QWidget;
    auto* row = new QHBoxLayout(face);
    row->setSpacing(Space::lg);
    auto* icon = new CallsLeadIcon(glyph, lead, face);
    icon->setObjectName(u"callLead"_s);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    const QString peer = peerOf(entry);
    auto* title = new KitText(peer, TextStyle::bodySemibold,
                              entry.missed ? KitText::ColorFn([] { return QColor(KitPalette::kRed); })
                                           : KitText::ColorFn([] { return KitPalette::current().title; }),
                              face);
    title->setObjectName(u"callPeer"_s);
    title->setMaxLines(1);
    texts->addWidget(title);
    QString kind = L10n::t(entry.missed ? u"Missed"_s : entry.outgoing ? u"Outgoing"_s : u"Incoming"_s);
    // The length is left out when it is unknown or zero, so a call nobody answered reads just
    // "Missed" or "Outgoing".
    if (entry.durationSeconds && *entry.durationSeconds > 0)
        kind += u"  ·  "_s + call_times::duration(*entry.durationSeconds);
    auto* subtitleRow = new QHBoxLayout;
    subtitleRow->setSpacing(Space::xs);
    auto* kindIcon = new AppIconView(
        entry.video ? AppIcon::videocam : AppIcon::phone, IconSize::tiny,
        [] { return KitPalette::current().muted; }, face);
    KitAccessibility::setDecorative(kindIcon);
    subtitleRow->addWidget(kindIcon);
    auto* subtitle = new KitText(
        kind, TextStyle::caption, [] { return KitPalette::current().muted; }, face);
    subtitle->setObjectName(u"callKind"_s);
    subtitleRow->addWidget(subtitle, 1);
    texts->addLayout(subtitleRow);
    row->addLayout(texts, 1);
    auto* when = new KitText(
        call_times::when(entry.startedUtc, _now()), TextStyle::caption,
        [] { return KitPalette::current().muted; }, face);
    when->setObjectName(u"callWhen"_s);
    row->addWidget(when);
    // The entry is copied into the handler, because _calls is replaced by later loads while this
    // card may still be waiting for its deletion.
    auto* card = new AppListCard(face, [this, entry] { spawn(callBack(entry)); });
    card->setObjectName(u"callRow"_s);
    card->setAccessibleName(peer);
    return card;
}

QWidget* CallsScreen::_hostCallTile(const HostCall& call, bool ongoing)
{
    const QColor green(kCallsLiveGreen);
    // A live call is green even before its section is considered; otherwise the colour tells an
    // ongoing call from a past one.
    const QColor lead = call.isLive ? green
                        : ongoing   ? KitPalette::current().primary
                                    : KitPalette::current().muted;
    auto* face = new QWidget;
    auto* row = new QHBoxLayout(face);
    row->setSpacing(Space::lg);
    auto* icon = new CallsLeadIcon(call.isScheduled ? AppIcon::calendar : AppIcon::videocam, lead, face);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    // A title of nothing but spaces counts as none, so the row and its accessible name fall back
    // to "Guest call".
    const QString titleText =
        call.title.trimmed().isEmpty() ? L10n::t(u"Guest call"_s) : call.title.trimmed();
    auto* title = new KitText(
        titleText, TextStyle::bodySemibold, [] { return KitPalette::current().title; }, face);
    title->setObjectName(u"hostCallTitle"_s);
    title->setMaxLines(1);
    texts->addWidget(title);
    // Live wins over every other state. A past call that is both ended and expired reads "Ended",
    // and a time is added only when there is one to show.
    QString status;
    if (call.isLive)
        status = L10n::t(u"Live now"_s);
    else if (ongoing)
        status = L10n::t(call.isScheduled ? u"Scheduled"_s : u"Ongoing"_s);
    else
        status = L10n::t(call.isEnded ? u"Ended"_s : u"Expired"_s);
    const QString when = call_times::hostWhen(call, _now());
    if (!when.isEmpty())
        status += u"  ·  "_s + when;
    auto* subtitle = new KitText((call.isLive ? u"● "_s : QString()) + status, TextStyle::caption,
                                 call.isLive ? KitText::ColorFn([green] { return green; })
                                             : KitText::ColorFn([] { return KitPalette::current().title; }),
                                 face);
    subtitle->setObjectName(u"hostCallStatus"_s);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    if (ongoing) {
        auto* rejoin = new QPushButton(L10n::t(u"Rejoin"_s), face);
        rejoin->setObjectName(u"hostCallRejoin"_s);
        connect(rejoin, &QPushButton::clicked, this, [this, call] { _rejoinHost(call); });
        row->addWidget(rejoin);
    }
    auto* more = new QToolButton(face);
    more->setObjectName(u"hostCallMenuButton"_s);
    more->setIcon(AppIcon::icon(AppIcon::moreVert, [] { return KitPalette::current().muted; }));
    more->setAutoRaise(true);
    more->setAccessibleName(L10n::t(u"More options"_s));
    more->setToolTip(L10n::t(u"More options"_s));
    connect(more, &QToolButton::clicked, this, [this, call, more] {
        // The menu is made at the click, and popup() returns at once, so it must delete itself
        // when it closes.
        QMenu* menu = hostMenu(call);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(more->mapToGlobal(QPoint(0, more->height())));
    });
    row->addWidget(more);
    // Stays empty for a past call, which therefore has no action on the card; its menu button
    // still works.
    std::function<void()> tap;
    if (ongoing)
        tap = [this, call] { _rejoinHost(call); };
    auto* card = new AppListCard(face, tap);
    card->setObjectName(ongoing ? u"hostCallOngoing"_s : u"hostCallPast"_s);
    card->setAccessibleName(titleText);
    return card;
}

void CallsScreen::_show()
{
    // A list shown again (loaded anew) stays where the member had scrolled it.
    const auto* shown = _content->findChild<KitScrollArea*>(u"callsList"_s);
    // Read before the loop below discards the old list; on the first showing there is no list and
    // the position is 0.
    const int scrolled = shown ? shown->verticalScrollBar()->value() : 0;
    while (QLayoutItem* item = _column->takeAt(0)) {
        // takeAt() hands over the layout item but not the widget in it, so the two are released
        // separately. The widget goes later, from the event loop, in case one of its own handlers
        // is still running.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // True only until the first load is done. Later loads leave the old list in view until the new
    // one replaces it.
    if (_loading) {
        auto* spinner = new ProgressSpinner(ProgressSpinner::kDefaultSize, _content);
        spinner->setObjectName(u"callsLoading"_s);
        _column->addWidget(spinner, 1, Qt::AlignCenter);
        return;
    }
    auto* scroll = new KitScrollArea(_content);
    scroll->setObjectName(u"callsList"_s);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    column->setSpacing(Space::md);
    column->addWidget(_actionsRow());
    QList<HostCall> ongoing;
    QList<HostCall> past;
    // Each guest call lands in exactly one list, in the order received: ended or expired ones are
    // past, the rest ongoing.
    for (const HostCall& call : std::as_const(_hostCalls))
        (call.isEnded || call.isExpired ? past : ongoing) << call;
    if (!ongoing.isEmpty()) {
        column->addWidget(new AppSectionLabel(L10n::t(u"Your ongoing calls"_s)));
        for (const HostCall& call : std::as_const(ongoing))
            column->addWidget(_hostCallTile(call, true));
    }
    if (!past.isEmpty()) {
        column->addWidget(new AppSectionLabel(L10n::t(u"Your past calls"_s)));
        // With 20 past calls the first 15 are shown; with fewer than 15, mid() simply returns them
        // all.
        for (const HostCall& call : past.mid(0, kPastGuestCalls))
            column->addWidget(_hostCallTile(call, false));
    }
    if (!_calls.isEmpty()) {
        column->addWidget(new AppSectionLabel(L10n::t(u"Recent calls"_s)));
        for (const CallLogEntry& entry : std::as_const(_calls))
            column->addWidget(_tile(entry));
    }
    // The shortcuts above stay in place, so a member without any calls can still start one.
    if (_calls.isEmpty() && _hostCalls.isEmpty()) {
        auto* empty = new EmptyState(AppIcon::phone, L10n::t(u"No calls yet."_s));
        empty->setObjectName(u"callsEmpty"_s);
        column->addWidget(empty);
    }
    column->addStretch(1);
    scroll->setContent(list);
    _column->addWidget(scroll, 1);
    if (scrolled > 0) {
        // Its height is known once the layout has run.
        QPointer<KitScrollArea> area(scroll);
        // Queued, so it runs after this function has returned to the event loop. The QPointer
        // covers the case that another _show() has replaced this area by then.
        QMetaObject::invokeMethod(
            this,
            [area, scrolled] {
                if (area)
                    area->verticalScrollBar()->setValue(scrolled);
            },
            Qt::QueuedConnection);
    }
}

} // namespace quorvel
