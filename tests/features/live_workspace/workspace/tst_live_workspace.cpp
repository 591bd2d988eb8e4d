/*
 * Runs the live workspace page and its controller against an in-process fake server and checks
 * what the user sees, what is requested and in what order. LiveHarness joins a signed-in member,
 * the fake meeting, a manual clock and the page; a test sets up faults and meeting state, opens
 * the page, then changes the fake, sends hub events or moves the clock. Two kinds of time run side
 * by side: polls and pauses follow the manual clock, while delayed answers and QTest::qWait take
 * real time. Tests therefore wait for one step to finish before they trigger the next.
 */
#include "core/l10n/l10n.h"
#include "core/network/http/http_client_exception.h"
#include "core/platform/wake_lock.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/kit_text.h"
#include "domain/organization.h"
#include "features/calls/busy_screens.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/live_workspace/ui/guest_meeting_shell.h"
#include "features/live_workspace/ui/live_workspace_screen.h"

#include "org_server/fake_live_meetings.h"
#include "org_server/hub_server.h"
#include "support/accessibility_check.h"
#include "support/diag_lines.h"
#include "support/drain_live_pages.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/screenshots.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

using namespace testing;

namespace {
// The id ties the parts together: the page opens it, the fake meeting is stored under it and the
// hub group is looked up by it.
const QString kMeeting = u"live-1"_s;
// Addresses with {id} are route patterns for faults, routes and request counts; firstIndex() needs
// a piece of the real path instead.
const QString kJoin = u"/api/live-workspace/{id}/join"_s;
const QString kSnapshot = u"/api/live-workspace/{id}/snapshot"_s;
const QString kState = u"/api/live-workspace/{id}/state"_s;
const QString kLiveHub = u"/hubs/governance-live"_s;
} // namespace

// The platform's wake lock as a log of what was asked.
class LogWakeLock : public WakeLock {
public:
    QCoro::Task<> enable() override
    {
        log.append(u"enable"_s);
        co_return;
    }
    QCoro::Task<> disable() override
    {
        log.append(u"disable"_s);
        co_return;
    }
    // The harness shares ownership of this object with the page's services, so the log can still
    // be read after the page has closed.
    QStringList log;
};

// A workspace page over the fake live meetings, its time on a manual clock.
struct LiveHarness : PageWindow {
    // The order of these fields matters: `live` is built from the server inside `member`, so
    // `member` must be constructed before it and destroyed after it.
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    FakeLiveMeetings live{member.server};
    ManualClock clock;
    std::shared_ptr<LogWakeLock> wake = std::make_shared<LogWakeLock>();
    // Turns null once the screen is deleted, so c() and `screen` are for use only while the page
    // is open.
    QPointer<LiveWorkspaceScreen> screen;
    // Counts calls of onExit, which open() installs only when asked to; with plain open() it stays
    // 0.
    int exits = 0;
    QStringList toasts;

    // The defaults describe a started meeting and an ordinary member whose join is accepted. The
    // arguments alter the signed-in user, who is members[0]; tests later change that entry to
    // alter the next join's answer.
    explicit LiveHarness(QString state = u"InProgress"_s, bool organizer = false,
                         LiveJoinAnswer answer = LiveJoinAnswer::accepted, QString refusal = {})
    {
        FakeLiveMeeting m;
        m.id = kMeeting;
        m.title = u"Board meeting"_s;
        m.state = state;
        m.sessionDayId = u"day-1"_s;
        m.members = {FakeLiveMember{.email = u"amira@northwind.example"_s,
                                    .name = u"Amira Haddad"_s,
                                    .organizer = organizer,
                                    .joinAnswer = answer,
                                    .refusalCode = refusal},
                     FakeLiveMember{.email = u"omar@northwind.example"_s, .name = u"Omar Saleh"_s}};
        live.add(m);
        // The answer to an invitation goes to a different address from the live ones; the gate's
        // Accept button needs this route before it can go on to the join.
        member.server.routeJson("POST", u"/MeetingManagement/api/meetings/{id}/respond"_s,
                                QJsonObject{{u"success"_s, true}});
    }
    ~LiveHarness()
    {
        // The pages close while server and clock still exist, then what they left running is
        // drained. The destructor's body runs before the fields are destroyed, so neither step
        // meets a dead server or clock.
        closePages();
        drainLivePages(member.server, clock);
    }

    LiveWorkspaceScreen* open(bool withExit = false)
    {
        LiveWorkspaceServices services;
        services.clock = &clock;
        services.wakeLock = wake;
        // The same name stands in the session, in these arguments and in the fake's first member;
        // a test that must tell these sources apart needs different names.
        LiveWorkspaceController::Args args{kMeeting, u"Board meeting"_s, u"Amira Haddad"_s, {}};
        if (withExit)
            args.onExit = [this] { ++exits; };
        screen = push(new LiveWorkspaceScreen(*member.scope, args, services));
        // The screen is the context object, so the connection ends with it and no toast reaches
        // the list from a deleted page.
        QObject::connect(screen->controller(), &LiveWorkspaceController::toastRequested, screen,
                         [this](const QString& text) { toasts.append(text); });
        showWindow({720, 640});
        return screen;
    }
    LiveWorkspaceController& c() { return *screen->controller(); }
    FakeLiveMeeting& meeting() { return *live.meeting(kMeeting); }
    int requests(const QByteArray& method, const QString& pattern) const
    {
        return int(member.server.requests(method, pattern).size());
    }
    // The organiser's bootstraps (the pack's own look-ups use the same address without a refresh).
    int bootstraps() const
    {
        int n = 0;
        for (const RecordedRequest& r :
             member.server.requests("POST", u"/api/live-workspace/{id}/bootstrap"_s))
            n += r.queryValue(u"forceAgendaPackRefresh"_s) == u"true"_s ? 1 : 0;
        return n;
    }
    // Index of the first request of `method` and `pattern` in the server's log; -1 when none.
    int firstIndex(const QByteArray& method, const QString& path) const
    {
        // Compares by substring, not by pattern: "/join" finds a join at either address, while a
        // text holding "{id}" would be looked for literally. The index is a position in the whole
        // log, so two results can be compared to learn which request came first.
        const QList<RecordedRequest> all = member.server.requests();
        for (int i = 0; i < all.size(); ++i) {
            if (all[i].method == method && all[i].path.contains(path))
                return i;
        }
        return -1;
    }
    // Moves the clock by one poll interval and returns at once; the requests it causes finish
    // later in the event loop, so callers wait for their effect.
    void tick() { clock.advance(LiveWorkspaceController::kPollInterval); }
    // Both join addresses and both snapshot addresses answer `status`.
    void failEveryJoin(int status)
    {
        for (const auto& [method, path] :
             {std::pair{"POST", kJoin}, std::pair{"POST", u"/api/meetings/{id}/live/join"_s},
              std::pair{"GET", kSnapshot}, std::pair{"GET", u"/api/meetings/{id}/live/snapshot"_s}})
            member.server.setFault(method, path, RouteFault::withStatus(status));
    }
    // The hub joined the group and the refresh its connection started has ended.
    void settle()
    {
        // The group is awaited first: before the hub has joined, `refreshing` may be false simply
        // because the hub's refresh has not begun. A time-out in these macros returns from
        // settle() only; the failure is recorded but the calling test runs on.
        QTRY_VERIFY(!live.groupOf(kMeeting).isEmpty());
        QTRY_VERIFY(!screen->controller()->state().refreshing);
    }
    bool hubInGroup() const { return !live.groupOf(kMeeting).isEmpty(); }
};

// Each test builds its own harness, so server, clock and page are never shared between tests. The
// diagnostic log, the busy counter, the language and the theme belong to the process and are
// cleared, compared with an earlier value, or put back. QCOMPARE marks what must already hold at
// that point, QTRY_COMPARE what may still be on its way.
class LiveWorkspaceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so the diagnostic lines a
    // test searches are not left over from the one before.
    void init() { DiagLog::instance().clear(); }

    // The user's join comes first; the hub connects last and joins the meeting's group; the screen is
    // counted as busy and keeps the display awake.
    void startsWithTheJoinAndEndsWithTheHub()
    {
        // The counter is shared by the process, so the test compares with its starting value
        // rather than with 1 and 0.
        const int busyBefore = busyScreens().value();
        LiveHarness h;
        h.open();
        // The hub comes last in the opening sequence, so once it is in the group the phase, join
        // and wake lock can be compared without further waiting.
        QTRY_VERIFY(h.hubInGroup());
        QCOMPARE(h.c().phase(), LiveWorkspacePhase::live);
        const int join = h.firstIndex("POST", u"/join"_s);
        const int negotiate = h.firstIndex("POST", u"/hubs/governance-live/negotiate"_s);
        // The first half guards against -1: with no join at all and a negotiate at index 5, 5 > -1
        // would pass on its own.
        QVERIFY(join >= 0 && negotiate > join);
        QCOMPARE(busyScreens().value(), busyBefore + 1);
        QCOMPARE(h.wake->log, QStringList{u"enable"_s});
        QCOMPARE(h.c().status().label, u"Live"_s);
        QCOMPARE(h.c().peopleInRoom(), 1);

        // Another member joins: the room event reaches the workspace, whose next snapshot counts two. (An
        // event that arrives while a refresh runs is left to the next poll, so the page settles first.)
        h.settle();
        // The fake is changed before the event is sent, because the event carries no count; it
        // only leads to a snapshot, and that must already list the second member.
        h.meeting().joined.insert(u"omar@northwind.example"_s);
        h.live.sendToGroup(kMeeting, u"peerJoined"_s, {});
        QTRY_COMPARE(h.c().peopleInRoom(), 2);
        QTRY_COMPARE(h.screen->findChild<KitText*>(u"livePeopleCount"_s)->text(), u"2"_s);

        // From here on the page is closed, so the checks read the counter, the log and the server.
        // The busy count must drop at once, while the wake lock and the hub connection are
        // released by tasks that finish a little later.
        h.closePages();
        QCOMPARE(busyScreens().value(), busyBefore);
        QTRY_COMPARE(h.wake->log, (QStringList{u"enable"_s, u"disable"_s}));
        QTRY_COMPARE(h.member.server.hub(kLiveHub).connectionCount(), 0);
        QCOMPARE(h.member.server.hub(kLiveHub).invocations(u"LeaveMeetingGroup"_s).size(), 1);
    }

    // An organiser's meeting that has not started: one bootstrap, then start requests 400 ms apart until
    // the snapshot says started.
    void organiserStartsTheMeetingOnce()
    {
        LiveHarness h(u"Scheduled"_s, true);
        int starts = 0;
        // Both answers report success, but only the second changes the meeting. A controller that
        // trusted the answer would stop after one start; it has to go by the state in the
        // snapshot.
        h.member.server.route("POST", kState, [&](const RecordedRequest&) {
            // The second start takes.
            if (++starts == 2)
                h.meeting().state = u"InProgress"_s;
            return TestResponse::json(QJsonObject{{u"success"_s, true}});
        });
        h.open();
        QTRY_COMPARE(starts, 1);
        QCOMPARE(h.bootstraps(), 1);
        // The pause timer must exist before the clock moves, or the advance would pass without
        // firing it. The real 50 ms then give a premature second start time to show up; with the
        // clock standing still, the count must stay at 1.
        QTRY_VERIFY(h.clock.activeTimerCount() > 0);
        QTest::qWait(50);
        QCOMPARE(starts, 1);
        h.clock.advance(LiveWorkspaceController::kAutoStartPause);
        QTRY_COMPARE(starts, 2);
        QTRY_VERIFY(h.c().state().snapshot && h.c().state().snapshot->isStarted());
        // Three more poll intervals on a started meeting must bring neither a third start nor a
        // second bootstrap.
        for (int i = 0; i < 3; ++i)
            h.tick();
        QTest::qWait(100);
        QCOMPARE(starts, 2);
        QCOMPARE(h.bootstraps(), 1);
        QVERIFY(!h.toasts.contains(u"The meeting didn't start — tap Start meeting to retry."_s));
    }

    void organiserIsToldWhenTheMeetingDoesNotStart()
    {
        LiveHarness h(u"Scheduled"_s, true);
        int starts = 0;
        // The server reports success each time, yet the meeting stays Scheduled, so each attempt
        // fails by the snapshot's word.
        h.member.server.route("POST", kState, [&](const RecordedRequest&) {
            ++starts;
            return TestResponse::json(QJsonObject{{u"success"_s, true}});
        });
        h.open();
        QTRY_COMPARE(starts, 1);
        // The opening made start 1, so the loop covers 2 and 3, each released by one pause. After
        // the third the controller gives up: the toast appears and the banner offers the button
        // instead.
        for (int attempt = 2; attempt <= 3; ++attempt) {
            QTRY_VERIFY(h.clock.activeTimerCount() > 0);
            h.clock.advance(LiveWorkspaceController::kAutoStartPause);
            QTRY_COMPARE(starts, attempt);
        }
        QTRY_VERIFY(h.toasts.contains(u"The meeting didn't start — tap Start meeting to retry."_s));
        QCOMPARE(h.c().status().label, u"Not started"_s);
        QVERIFY(h.c().showsStartBanner());
        QTRY_VERIFY(h.screen->findChild<QPushButton*>(u"liveStartButton"_s));
        QCOMPARE(starts, 3);
    }

    // A refused join opens the gate and pauses the polling; accepting answers the invitation and joins.
    void gateAcceptsAndEnters()
    {
        LiveHarness h(u"InProgress"_s, false, LiveJoinAnswer::refused, u"RsvpPending"_s);
        h.open();
        QTRY_COMPARE(h.c().phase(), LiveWorkspacePhase::refused);
        QTRY_VERIFY(h.hubInGroup());
        // A refusal is an answer and not a fault, so it must not be logged as a failed load,
        // unlike the 500 and 404 in firstLoadFailureTexts().
        QVERIFY(!diagLinesOf(u"join"_s).join(u'\n').contains(u"snapshot.FAIL"_s));
        // Joins and snapshots are added up, since a poll could show itself through either. Three
        // intervals followed by 100 ms of real time must leave the sum unchanged.
        const auto polls = [&h] { return h.requests("POST", kJoin) + h.requests("GET", kSnapshot); };
        const int before = polls();
        for (int i = 0; i < 3; ++i)
            h.tick();
        QTest::qWait(100);
        QCOMPARE(polls(), before);
        QCOMPARE(h.screen->findChild<KitText*>(u"liveGateMessage"_s)->text(),
                 u"Please answer the invitation before joining."_s);

        // Accepting leads to a join that is refused for another reason: the gate shows it.
        h.meeting().members[0].refusalCode = u"NotInvited"_s;
        auto* accept = h.screen->findChild<QPushButton*>(u"liveAcceptButton"_s);
        QVERIFY(accept);
        QTest::mouseClick(accept, Qt::LeftButton);
        // The refusal is optional, and dereferencing an empty one is undefined. Reading it as an
        // empty string lets the wait go on through moments when no refusal is set.
        QTRY_COMPARE(h.c().state().accessDenied ? h.c().state().accessDenied->reasonCode() : QString(),
                     u"NotInvited"_s);
        // Accepting cannot help someone who was not invited, so the button goes away; the
        // invitation has been answered exactly once by then.
        QTRY_VERIFY(!h.screen->findChild<QPushButton*>(u"liveAcceptButton"_s));
        QCOMPARE(h.requests("POST", u"/MeetingManagement/api/meetings/{id}/respond"_s), 1);

        // A user who declined can accept and enter in one step.
        h.meeting().members[0].refusalCode = u"RsvpDeclined"_s;
        h.c().retryFirstLoad();
        QTRY_COMPARE(h.c().state().accessDenied ? h.c().state().accessDenied->reasonCode() : QString(),
                     u"RsvpDeclined"_s);
        // The fake starts to accept only after the refusal is on screen, so it is the click, and
        // not the retry before it, that brings the user in.
        h.meeting().members[0].joinAnswer = LiveJoinAnswer::accepted;
        QTRY_VERIFY(h.screen->findChild<QPushButton*>(u"liveAcceptButton"_s));
        QTest::mouseClick(h.screen->findChild<QPushButton*>(u"liveAcceptButton"_s), Qt::LeftButton);
        QTRY_COMPARE(h.c().phase(), LiveWorkspacePhase::live);
        QVERIFY(diagLinesOf(u"join"_s).join(u'\n').contains(u"rsvp.accepted"_s));
    }

    void firstLoadFailureTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // A server fault names its status in the text, as in "error 500"; a 404 gets the general
        // text without a number.
        QTest::newRow("server fault") << 500 << u"The server could not open this meeting (error 500)."_s;
        QTest::newRow("both addresses 404") << 404 << u"Could not open this meeting."_s;
    }

    void firstLoadFailureTexts()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        LiveHarness h;
        // Must come before open(), which starts the first load.
        h.failEveryJoin(status);
        h.open();
        QTRY_COMPARE(h.c().phase(), LiveWorkspacePhase::failed);
        QCOMPARE(h.c().state().loadError.value_or(QString()), text);
        QCOMPARE(h.screen->findChild<KitText*>(u"liveErrorText"_s)->text(), text);
        QVERIFY(diagLinesOf(u"join"_s).join(u'\n').contains(u"snapshot.FAIL"_s));

        // "Try again" is disabled while its join runs, and the view turns into the spinner.
        h.settle();
        h.member.server.clearFaults();
        // The delay holds the join open, so the loading phase can be seen right after the click,
        // before the answer turns it into live.
        h.member.server.setFault("POST", kJoin, RouteFault::delayed(300ms));
        auto* retry = h.screen->findChild<QPushButton*>(u"liveRetryButton"_s);
        QVERIFY(retry && retry->isEnabled());
        QTest::mouseClick(retry, Qt::LeftButton);
        QCOMPARE(h.c().phase(), LiveWorkspacePhase::loading);
        QTRY_COMPARE(h.c().phase(), LiveWorkspacePhase::live);
    }

    void friendlyErrorTexts_data()
    {
        // The error kind travels through the table as an int and is cast back in
        // friendlyErrorTexts().
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const QString slow =
            u"The meeting took too long to respond. This can happen while the server prepares a "
            u"large meeting package."_s;
        QTest::newRow("connection time-out") << int(HttpErrorKind::connectionTimeout) << slow;
        QTest::newRow("receive time-out") << int(HttpErrorKind::receiveTimeout) << slow;
        QTest::newRow("no connection")
            << int(HttpErrorKind::connectionError)
            << u"Could not reach the server. Check your connection and try again."_s;
        QTest::newRow("other without answer")
            << int(HttpErrorKind::unknown) << u"Could not open this meeting."_s;
    }

    void friendlyErrorTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        // The function takes an exception pointer and is static, so the texts can be checked
        // without a page or a server.
        const auto error = std::make_exception_ptr(HttpClientException(HttpErrorKind(kind), {}, u"x"_s));
        QCOMPARE(LiveWorkspaceController::friendlyError(error), text);
    }

    // Once loaded, a failed poll keeps the meeting on screen and says "Reconnecting…"; a tick during a
    // running refresh asks nothing more.
    void failedPollKeepsTheSnapshot()
    {
        LiveHarness h;
        h.open();
        h.settle();
        // Both snapshot addresses fail, so the poll cannot succeed through the other one. Each
        // fault serves one request, which leaves the next poll free to recover.
        h.member.server.setFault("GET", kSnapshot, RouteFault::withStatus(500).times(1));
        h.member.server.setFault("GET", u"/api/meetings/{id}/live/snapshot"_s,
                                 RouteFault::withStatus(500).times(1));
        h.tick();
        QTRY_COMPARE(h.c().status().label, u"Reconnecting…"_s);
        QCOMPARE(h.c().phase(), LiveWorkspacePhase::live);
        QTRY_VERIFY(!h.c().state().refreshing);

        // The first tick sends one slow snapshot and the second falls inside its 400 ms. If 3
        // requests were counted before, there must be 4 afterwards, not 5, and the label returns
        // to "Live".
        const int snapshots = h.requests("GET", kSnapshot);
        h.member.server.setFault("GET", kSnapshot, RouteFault::delayed(400ms).times(1));
        h.tick();
        QTRY_VERIFY(h.c().state().refreshing);
        h.tick();
        QTRY_VERIFY(!h.c().state().refreshing);
        QCOMPARE(h.requests("GET", kSnapshot), snapshots + 1);
        QCOMPARE(h.c().status().label, u"Live"_s);
    }

    // The session day of the first started snapshot is kept and the join re-affirmed with it once; the
    // annotation signal fires on every second refresh.
    void sessionDayAndAnnotationSignal()
    {
        LiveHarness h;
        h.open();
        h.settle();
        QCOMPARE(h.c().state().sessionDayId, u"day-1"_s);
        // Two joins: the one that opened the meeting and the one repeated with the day from the
        // snapshot.
        QTRY_COMPARE(h.requests("POST", kJoin), 2);
        // From now on the server reports another day. The controller must keep day-1, go on
        // sending it with its snapshots and not join a third time.
        h.meeting().sessionDayId = u"day-2"_s;
        const int signal = h.c().state().reloadAnnotationsSignal;
        const int count = h.c().state().refreshCount;
        h.tick();
        // Each refresh is awaited before the next tick, because a tick during a running refresh is
        // dropped and the count would come out short. Of two refreshes in a row exactly one fires
        // the signal, whether the count started odd or even.
        QTRY_COMPARE(h.c().state().refreshCount, count + 1);
        h.tick();
        QTRY_COMPARE(h.c().state().refreshCount, count + 2);
        QCOMPARE(h.c().state().reloadAnnotationsSignal, signal + 1);
        QCOMPARE(h.c().state().sessionDayId, u"day-1"_s);
        QCOMPARE(h.requests("POST", kJoin), 2);
        QCOMPARE(h.member.server.lastRequest("GET", kSnapshot).queryValue(u"sessionDayId"_s), u"day-1"_s);

        // Snapshots of a started meeting without a day: the join is re-affirmed on every refresh.
        LiveHarness dayless;
        // The day is cleared before the page opens, as the first started snapshot would otherwise
        // fix it for good.
        dayless.meeting().sessionDayId.clear();
        dayless.open();
        dayless.settle();
        const int joins = dayless.requests("POST", kJoin);
        dayless.tick();
        // At least one more: under load a refresh asked for by the hub may join once more beside the poll.
        QTRY_VERIFY(dayless.requests("POST", kJoin) > joins);
        QCOMPARE(dayless.c().state().sessionDayId, QString());
    }

    void packVersionChecks()
    {
        LiveHarness h;
        // The route reads this variable by reference, so assigning to it changes the server's next
        // answer.
        qint64 version = 3;
        h.member.server.route("GET", u"/MeetingManagement/DeliveryStatus/{id}/Version"_s,
                              [&](const RecordedRequest&) {
                                  return TestResponse::json(QJsonObject{{u"currentVersion"_s, version}});
                              });
        h.open();
        QTRY_VERIFY(h.hubInGroup());
        QTRY_COMPARE(h.c().state().packVersionBaseline, 3);
        const int reloads = h.c().state().reloadPackSignal;
        version = 4;
        const int checks = h.requests("GET", u"/MeetingManagement/DeliveryStatus/{id}/Version"_s);
        // The version is asked for on every fifth poll: four ticks leave the request count as it
        // was, and the single tick after them brings the check that finds 4 against a baseline of
        // 3.
        for (int i = 0; i < 4; ++i)
            h.tick();
        QTest::qWait(50);
        QCOMPARE(h.requests("GET", u"/MeetingManagement/DeliveryStatus/{id}/Version"_s), checks);
        h.tick();
        QTRY_COMPARE(h.c().state().packVersionBaseline, 4);
        QCOMPARE(h.c().state().reloadPackSignal, reloads + 1);
        QVERIFY(h.toasts.contains(u"A document was added — the pack has been updated."_s));
        // A negative version is no news: after five more ticks the second check has been made, but
        // the baseline stays 4 and no reload is signalled.
        version = -1;
        for (int i = 0; i < 5; ++i)
            h.tick();
        QTRY_COMPARE(h.requests("GET", u"/MeetingManagement/DeliveryStatus/{id}/Version"_s), checks + 2);
        QTest::qWait(50);
        QCOMPARE(h.c().state().packVersionBaseline, 4);
        QCOMPARE(h.c().state().reloadPackSignal, reloads + 1);
    }

    void roomEvents()
    {
        LiveHarness h;
        h.open();
        QTRY_VERIFY(h.hubInGroup());
        LiveWorkspaceController& c = h.c();
        // Events are handed straight to the controller and take effect before the call returns, so
        // no waiting is needed. A page number sent as text leaves followPage at 0; the numeric 6
        // in the next event is followed.
        c.applyRoomEvent({u"document.page.sync"_s, {{u"pageNo"_s, u"7"_s}}});
        QCOMPARE(c.state().followPage, 0);
        c.applyRoomEvent({u"sync.state.updated"_s, {{u"currentPageNo"_s, 6}}});
        QCOMPARE(c.state().followPage, 6);
        const int annotations = c.state().reloadAnnotationsSignal;
        c.applyRoomEvent({u"annotation.deleted"_s, {}});
        QCOMPARE(c.state().reloadAnnotationsSignal, annotations + 1);
        c.applyRoomEvent(
            {u"agenda.timer.updated"_s, {{u"state"_s, u"Running"_s}, {u"remainingSeconds"_s, 120}}});
        QVERIFY(c.state().agendaTimer && c.state().agendaTimer->running());
        // A reaction may come as a name under "emoji" or as the character itself under "reaction".
        // The name is turned into its picture, and a missing participant becomes "Someone".
        c.applyRoomEvent({u"participant.reaction"_s, {{u"emoji"_s, u"thumbs-up"_s}}});
        QCOMPARE(h.toasts.last(), u"👍 Someone"_s);
        c.applyRoomEvent(
            {u"participant.reaction"_s, {{u"reaction"_s, u"👏"_s}, {u"participantName"_s, u"Omar"_s}}});
        QCOMPARE(h.toasts.last(), u"👏 Omar"_s);
        const int packs = c.state().reloadPackSignal;
        // This event name has no dots and is still recognised as a change to the pack.
        c.applyRoomEvent({u"agendaattachmentadded"_s, {}});
        QCOMPARE(c.state().reloadPackSignal, packs + 1);
        // An unknown event has nothing to compare; the call only has to return normally.
        c.applyRoomEvent({u"something.else"_s, {}});

        // A write's room event reaches the workspace over the hub.
        h.meeting().page = 9;
        h.meeting().presentedDocumentId = u"doc-1"_s;
        h.live.announce(kMeeting, u"document.page.sync"_s, {{u"pageNo"_s, 9}});
        QTRY_COMPARE(c.state().followPage, 9);
    }

    // The end arrives twice: the ended view shows, and the page closes once, after the pause.
    void meetingEndClosesOnce()
    {
        LiveHarness h;
        h.open(true);
        QTRY_VERIFY(h.hubInGroup());
        h.meeting().state = u"Completed"_s;
        // The two messages differ in name and in the way they are sent, yet `endHandled` must let
        // only one of them start the closing.
        h.live.sendToGroup(kMeeting, u"meetingEnded"_s, {});
        h.live.announce(kMeeting, u"meeting.closed"_s);
        QTRY_VERIFY(h.c().state().endHandled);
        QTRY_VERIFY(h.toasts.contains(u"The meeting has ended."_s));
        QVERIFY(!h.c().state().pollTimer);
        // The pause is bracketed: at 4.9 s the page is still open, at 5.1 s it has closed once.
        // Ten more seconds show that the second message left no timer of its own.
        h.clock.advance(4900ms);
        QTest::qWait(50);
        QCOMPARE(h.exits, 0);
        h.clock.advance(200ms);
        QTRY_COMPARE(h.exits, 1);
        h.clock.advance(10s);
        QTest::qWait(50);
        QCOMPARE(h.exits, 1);
    }

    void endedLeaveExitsAtOnce()
    {
        LiveHarness h(u"Completed"_s);
        h.open(true);
        QTRY_VERIFY(h.screen->findChild<QPushButton*>(u"liveEndedLeaveButton"_s));
        QTest::mouseClick(h.screen->findChild<QPushButton*>(u"liveEndedLeaveButton"_s), Qt::LeftButton);
        // Compared at once and with the clock untouched: the button does not wait for the pause
        // that follows a meeting's end.
        QCOMPARE(h.exits, 1);
    }

    void backRules()
    {
        LiveHarness h(u"InProgress"_s, true);
        h.open();
        QTRY_VERIFY(h.hubInGroup());
        // The host of a running meeting is offered a choice, while a participant who is still
        // waiting only confirms leaving.
        QCOMPARE(h.c().backAction(), LiveBackAction::hostChoice);
        QVERIFY(h.c().guardsBack());
        LiveHarness waiting(u"Scheduled"_s);
        waiting.open();
        QTRY_COMPARE(waiting.c().phase(), LiveWorkspacePhase::waiting);
        QCOMPARE(waiting.c().backAction(), LiveBackAction::confirmLeave);
        QCOMPARE(waiting.screen->findChild<KitText*>(u"liveWaitingMessage"_s)->text(),
                 u"Meeting has not started yet. Waiting for Amira Haddad to start the meeting."_s);
        QCOMPARE(waiting.screen->findChild<KitText*>(u"liveWaitingCount"_s)->text(),
                 u"1 person in the room"_s);

        // On the error view a guest's workspace exits at once; a member's page simply closes.
        LiveHarness failed;
        failed.failEveryJoin(500);
        // The exit callback is installed here, and with it the back press must be handled by the
        // page even though nothing was loaded.
        failed.open(true);
        QTRY_COMPARE(failed.c().phase(), LiveWorkspacePhase::failed);
        QVERIFY(failed.c().guardsBack());
        failed.screen->handleBack();
        QCOMPARE(failed.exits, 1);
    }

    // "End meeting for everyone" leaves only once the meeting ended; when ending fails the host stays.
    void hostEndFailureKeepsTheHost()
    {
        LiveHarness h(u"InProgress"_s, true);
        h.open();
        QTRY_VERIFY(h.hubInGroup());
        // Only the first attempt is refused; the second call below reaches the fake and really
        // ends the meeting.
        h.member.server.setFault("POST", kState, RouteFault::withStatus(400).times(1));
        QVERIFY(!waitTask(h.c().carryOutHostChoice(LiveHostLeaveChoice::end)));
        QVERIFY(!h.toasts.isEmpty());
        QVERIFY(h.toasts.last() != u"Meeting ended"_s);
        QCOMPARE(h.c().phase(), LiveWorkspacePhase::live);
        // The failed attempt has already left a toast. Looking only at the entries added since
        // then, for example from index 1 on, keeps old texts out of the check.
        const qsizetype toastsBefore = h.toasts.size();
        QVERIFY(waitTask(h.c().carryOutHostChoice(LiveHostLeaveChoice::end)));
        // The hub's own word that the meeting ended may be shown as soon as the server has ended it.
        QVERIFY2(h.toasts.mid(toastsBefore).contains(u"Meeting ended"_s), qPrintable(h.toasts.join(u" | ")));
        QTRY_COMPARE(h.c().phase(), LiveWorkspacePhase::ended);
    }

    // Closing while the first join still runs leaves nothing behind.
    void closingDuringTheFirstLoad()
    {
        const int busyBefore = busyScreens().value();
        LiveHarness h;
        h.member.server.setFault("POST", kJoin, RouteFault::delayed(300ms));
        h.open();
        // Waiting for the request to arrive puts the close inside the 300 ms during which the join
        // is unanswered.
        QTRY_COMPARE(h.requests("POST", kJoin), 1);
        h.closePages();
        QCOMPARE(busyScreens().value(), busyBefore);
        QTRY_COMPARE(h.wake->log, (QStringList{u"enable"_s, u"disable"_s}));
        // Twice the join's delay in real time, so the late answer has had time to arrive; it must
        // not start a hub connection for a page that is gone.
        QTest::qWait(600);
        QCOMPARE(h.member.server.hub(kLiveHub).connectionCount(), 0);
        QCOMPARE(h.requests("POST", kLiveHub + u"/negotiate"_s), 0);
    }

    void hubAddressFromTheSavedOrganisation()
    {
        Organization saved;
        // Saved without a scheme and without a closing slash, yet it must match the full API
        // address below. The matching entry stands second in the list, so taking the first would
        // fail. The result is its web address just as saved.
        saved.apiUrl = u"org.example/api"_s;
        saved.url = u"https://web.org.example/"_s;
        Organization other;
        other.apiUrl = u"https://else.example/api"_s;
        other.url = u"https://else.example"_s;
        QCOMPARE(LiveWorkspaceController::hubBaseUrl(u"https://org.example/api/"_s, {other, saved}),
                 u"https://web.org.example/"_s);
        // With no matching organisation the API address itself comes back unchanged.
        QCOMPARE(LiveWorkspaceController::hubBaseUrl(u"https://none.example/api/"_s, {other, saved}),
                 u"https://none.example/api/"_s);
    }

    void guestShell()
    {
        // Uses the guest's own shell instead of the harness: the meeting comes from the session,
        // and the title falls back to "Meeting" because none is given.
        AuthState guest;
        guest.status = AuthStatus::authenticated;
        guest.isGuest = true;
        guest.guestMeetingId = kMeeting;
        MemberScope scope(guest);
        FakeLiveMeetings live(scope.server);
        FakeLiveMeeting m;
        m.id = kMeeting;
        m.members = {FakeLiveMember{.email = u"guest@partner.example"_s, .name = u"Hannah"_s}};
        live.add(m);
        auto shell = std::make_unique<GuestMeetingShell>(*scope.scope);
        QVERIFY(shell->workspace());
        QCOMPARE(shell->workspace()->title(), u"Meeting"_s);
        QTRY_COMPARE(shell->workspace()->controller()->phase(), LiveWorkspacePhase::live);
        // For a guest, leaving the meeting also ends the session.
        shell->workspace()->controller()->leaveMeeting();
        QTRY_VERIFY(!scope.signedIn());
        shell.reset();

        AuthState noMeeting = guest;
        noMeeting.guestMeetingId.reset();
        MemberScope empty(noMeeting);
        GuestMeetingShell spinner(*empty.scope);
        QVERIFY(!spinner.workspace());
        // The sign-out must not happen inside the constructor. This check has to stand before the
        // waiting one, which runs the event loop and lets the sign-out take place.
        QVERIFY(empty.signedIn());
        QTRY_VERIFY(!empty.signedIn());
    }

    // Supplies the rows whose `dark` and `arabic` columns looks() fetches, so every view below is
    // drawn once per row.
    void looks_data() { addAppearanceRows(); }

    // Each view in both languages and appearances, checked for accessibility and saved as a picture.
    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        struct Case {
            QString name;
            QString state;
            bool organizer;
            LiveJoinAnswer answer;
            QString refusal;
            // -1 leaves the join unanswered, 0 sets no fault, and a positive value is the status
            // given by all the join and snapshot addresses.
            int fault;
        };
        const QList<Case> cases{
            {u"loading"_s, u"InProgress"_s, false, LiveJoinAnswer::accepted, {}, -1},
            {u"error"_s, u"InProgress"_s, false, LiveJoinAnswer::accepted, {}, 500},
            {u"gate_rsvp"_s, u"InProgress"_s, false, LiveJoinAnswer::refused, u"RsvpPending"_s, 0},
            {u"gate_locked"_s, u"InProgress"_s, false, LiveJoinAnswer::refused, u"NotInvited"_s, 0},
            {u"waiting"_s, u"Scheduled"_s, false, LiveJoinAnswer::accepted, {}, 0},
            {u"start_banner"_s, u"Scheduled"_s, true, LiveJoinAnswer::accepted, {}, 0},
            {u"live"_s, u"InProgress"_s, false, LiveJoinAnswer::accepted, {}, 0},
            {u"ended"_s, u"Completed"_s, false, LiveJoinAnswer::accepted, {}, 0},
        };
        // Language and theme are set before any page is built, so each view is created with them.
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        for (const Case& k : cases) {
            LiveHarness h(k.state, k.organizer, k.answer, k.refusal);
            if (k.fault == -1)
                h.member.server.setFault("POST", kJoin, RouteFault::neverAnswer());
            if (k.fault > 0)
                h.failEveryJoin(k.fault);
            // The start is reported as successful but the meeting stays Scheduled. The test never
            // moves the clock, so the next start stays behind its pause and the banner remains on
            // screen for the picture.
            if (k.organizer)
                h.member.server.route("POST", kState, [](const RecordedRequest&) {
                    return TestResponse::json(QJsonObject{{u"success"_s, true}});
                });
            h.open();
            // A join that is never answered never ends its refresh, so this case waits for the
            // request alone; the others wait until loading is over.
            if (k.fault == -1)
                QTRY_COMPARE(h.requests("POST", kJoin), 1);
            else
                QTRY_VERIFY(!h.c().state().refreshing && h.c().phase() != LiveWorkspacePhase::loading);
            if (k.organizer)
                QTRY_VERIFY(h.screen->findChild<QPushButton*>(u"liveStartButton"_s));
            QTest::qWait(50);
            // All views share one data row, so the name in the message tells which of them failed.
            QVERIFY2(expectAccessible(h.screen), qPrintable(k.name));
            QVERIFY(h.screen->grab().save(
                screenshotPath(u"live_workspace_"_s + k.name + u'_' + appearanceName(dark, arabic))));
            // The leave confirmations: a participant's in the live meeting, the host's on the start banner.
            const QString dialogName = k.name == u"live"_s           ? u"liveLeaveDialog"_s
                                       : k.name == u"start_banner"_s ? u"liveHostLeaveDialog"_s
                                                                     : QString();
            if (!dialogName.isEmpty()) {
                // The task lasts until the user chooses, so it is started without waiting for it;
                // awaiting it here would block before the dialog could be examined. The click on
                // Stay below answers it before the harness is torn down.
                spawn(h.screen->handleLeaveRequest());
                // Dialogs open over the whole window.
                QTRY_VERIFY(h.screen->window()->findChild<QWidget*>(dialogName));
                auto* dialog = h.screen->window()->findChild<QWidget*>(dialogName);
                QTRY_VERIFY(dialog->isVisible());
                QVERIFY(expectAccessible(dialog));
                QVERIFY(dialog->grab().save(
                    screenshotPath(u"live_workspace_"_s + dialogName + u'_' + appearanceName(dark, arabic))));
                QTest::mouseClick(dialog->findChild<QPushButton*>(u"liveLeaveStay"_s), Qt::LeftButton);
            }
        }
        // Both settings outlive the harnesses, and other tests compare English texts, so the
        // defaults are put back.
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }
};

} // namespace quorvel

// Stands outside the namespace, hence the qualified name. The .moc include after it is needed
// because a Q_OBJECT class is defined in a .cpp file; without it the class's meta-object would be
// missing at link time.
QTEST_MAIN(quorvel::LiveWorkspaceTest)
#include "tst_live_workspace.moc"
