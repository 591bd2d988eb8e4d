/*
 * Checks the live meeting cockpit at two levels. Table tests call the plain rule functions with
 * hand-made snapshots and compare the menu entries, document bar buttons, laser access, chat
 * geometry and presenter requests they return. Screen tests build a CockpitHarness, which opens
 * the real workspace screen against a fake server; they click or call the controller, then compare
 * the widgets, the toasts and what the server stored or received. A change made on the fake
 * meeting has to be followed by a refresh or an announced event before the screen is expected to
 * show it. The last test walks through the main looks in each theme and language and saves
 * screenshots.
 */
#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "features/live_workspace/live_cockpit_model.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/live_workspace/ui/live_cockpit.h"
#include "features/live_workspace/ui/live_meeting_tab.h"
#include "features/live_workspace/ui/live_roster_overlay.h"
#include "features/live_workspace/ui/live_workspace_screen.h"
#include "features/reviewpack/ui/review_pack_screen.h"
#include "features/reviewpack/ui/reviewpack_screens.h"
#include "router/screen_registry.h"

#include "org_server/fake_live_meetings.h"
#include "support/accessibility_check.h"
#include "support/drain_live_pages.h"
#include "support/member_scope.h"
#include "support/menu_entries_check.h"
#include "support/pack_fixture.h"
#include "support/page_window.h"
#include "support/refresh_live_snapshot.h"
#include "support/screenshots.h"

#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

using namespace testing;

namespace {

// The three addresses identify people on the fake server: the same values are used for members,
// for the joined set, for presenter requests and for the controller.
const QString kCockpitMeeting = u"live-7"_s;
const QString kAmira = u"amira@northwind.example"_s;
const QString kOmar = u"omar@northwind.example"_s;
const QString kLayla = u"layla@northwind.example"_s;

// The defaults describe somebody who is connected and has not asked to present, so a call spells
// out just what differs from that.
LiveParticipant person(QString session, QString name, bool connected = true, bool requested = false)
{
    LiveParticipant p;
    p.sessionId = std::move(session);
    p.name = std::move(name);
    p.connected = connected;
    p.hasRequestedToPresent = requested;
    return p;
}

// A snapshot of a started meeting for the tables: the user's session "me".
LiveSnapshot tableSnapshot(bool host, bool presented, bool controller = false)
{
    // The controller fields are kept in step: with controller set the session is "me" and the flag
    // is true, otherwise Omar's session "other" holds control. A host gets both the organizer and
    // the lifecycle right, which requestsAndCandidates later takes away together.
    LiveSnapshot s;
    s.state = u"InProgress"_s;
    s.isOrganizer = host;
    s.canManageLifecycle = host;
    s.participantSessionId = u"me"_s;
    s.presentedDocumentId = presented ? kPackDocumentId : QString();
    s.controllerSessionId = controller ? u"me"_s : u"other"_s;
    s.isControlledByCurrentUser = controller;
    s.participants = {person(u"me"_s, u"Amira Haddad"_s), person(u"other"_s, u"Omar Saleh"_s)};
    return s;
}

// Folds the enabled state into the id, so a disabled stop button reads "stop(off)". One list
// comparison then covers presence, order and enabled state at once.
QStringList idsOf(const QList<DocumentBarButton>& buttons)
{
    QStringList ids;
    for (const DocumentBarButton& b : buttons)
        ids << b.id + (b.enabled ? QString() : u"(off)"_s);
    return ids;
}

// Dividers become "-", which lets a table row state where the host's section of the menu begins.
QStringList valuesOf(const QList<CockpitMenuEntry>& entries)
{
    QStringList values;
    for (const CockpitMenuEntry& e : entries)
        values << (e.isDivider() ? u"-"_s : e.value);
    return values;
}

} // namespace

// The cockpit over the fake live meetings: Amira, Omar and Layla in the room, the pack's PDF served.
struct CockpitHarness : PageWindow {
    // The order of these members matters: the fake meetings are built on the member's server, so
    // the member has to come first and is destroyed after them.
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    FakeLiveMeetings live{member.server};
    ManualClock clock;
    QPointer<LiveWorkspaceScreen> screen;
    QStringList toasts;

    // With the defaults Amira is a plain member following Omar, who presents the pack. The
    // controller argument has no effect when presented is false, because no controller is then set
    // on the meeting.
    explicit CockpitHarness(bool organizer = false, bool presented = true, QString controller = kOmar)
    {
        // Many harnesses are built in one process, but the static initializer runs once, so the
        // pack screens are registered a single time.
        static const bool registered = [] {
            registerReviewpackScreens(screenRegistry());
            return true;
        }();
        Q_UNUSED(registered);
        FakeLiveMeeting m;
        m.id = kCockpitMeeting;
        m.title = u"Board meeting"_s;
        m.sessionDayId = u"day-1"_s;
        m.members = {FakeLiveMember{.email = kAmira, .name = u"Amira Haddad"_s, .organizer = organizer},
                     FakeLiveMember{.email = kOmar, .name = u"Omar Saleh"_s, .role = u"Chair"_s},
                     FakeLiveMember{.email = kLayla, .name = u"Layla Nasser"_s}};
        m.documents = QJsonArray{QJsonObject{{u"id"_s, kPackDocumentId}, {u"title"_s, u"Board pack"_s}}};
        // Amira is left out because opening the screen is what brings her into the room. A test
        // that wants her alone clears this set before open().
        m.joined = {kOmar, kLayla};
        if (presented) {
            m.presentedDocumentId = kPackDocumentId;
            m.presentedDocumentTitle = u"Board pack"_s;
            m.controllerEmail = controller;
            m.page = 1;
        }
        live.add(m);
        // Six pages, the number waitForReader() expects; change both together. Each page prints
        // its own number, so a screenshot shows which page is open.
        const QByteArray pdf = packPdf(6, [](QPainter& p, int page) {
            p.drawText(QRectF(60, 60, 400, 60), u"Board pack — page %1"_s.arg(page));
        });
        // The handler keeps its own copy of the PDF, since it is called long after this
        // constructor has returned.
        member.server.route("GET", u"/api/meetings/{m}/pack/review-pdf"_s, [pdf](const RecordedRequest&) {
            return TestResponse::bytes(pdf, "application/pdf");
        });
        member.server.routeJson("GET", u"/api/live-workspace/{m}/agenda-navigation-map"_s,
                                QJsonObject{{u"navigation"_s, QJsonArray()}});
        member.server.routeJson("GET", kPackAnnotations, QJsonArray());
    }
    ~CockpitHarness()
    {
        // The pages are closed first and the remaining work drained afterwards. Both steps belong
        // in the destructor body, where the server and the clock still exist; the members are
        // destroyed after it.
        closePages();
        drainLivePages(member.server, clock);
    }

    void open(QSize size = {900, 700})
    {
        LiveWorkspaceServices services;
        services.clock = &clock;
        LiveWorkspaceController::Args args{kCockpitMeeting, u"Board meeting"_s, u"Amira Haddad"_s, {}};
        screen = push(new LiveWorkspaceScreen(*member.scope, args, services));
        // Connected before the window is shown, so toasts raised while the screen loads are
        // recorded too. The screen is the context object, which ends the connection when the
        // screen is destroyed.
        QObject::connect(screen->controller(), &LiveWorkspaceController::toastRequested, screen,
                         [this](const QString& text) { toasts.append(text); });
        showWindow(size);
        // Ready means two things here: the fake server has someone in the meeting's group, so an
        // announced event has a receiver, and the first snapshot has arrived with no refresh still
        // running.
        QTRY_VERIFY(!live.groupOf(kCockpitMeeting).isEmpty());
        QTRY_VERIFY(c().state().snapshot && !c().state().refreshing);
    }
    LiveWorkspaceController& c() { return *screen->controller(); }
    LiveCockpit& cockpit() { return *screen->cockpit(); }
    LiveMeetingTab& tab() { return *cockpit().meetingTab(); }
    // This is the server's own record, not a copy. Tests write to it to play the other people in
    // the room and read it to see what a request really changed.
    FakeLiveMeeting& meeting() { return *live.meeting(kCockpitMeeting); }
    // Gives null while no reader is embedded, so callers wait for it before using it.
    ReviewPackScreen* reader() { return qobject_cast<ReviewPackScreen*>(tab().reader()); }
    QToolButton* bar(const QString& id) { return tab().barButton(id); }
    // Lists ids without the "(off)" mark that idsOf() adds, so a comparison with this list says
    // nothing about which buttons are enabled.
    QStringList barIds()
    {
        QStringList ids;
        for (const DocumentBarButton& b : tab().barButtons())
            ids << b.id;
        return ids;
    }
    int requests(const QByteArray& method, const QString& pattern) const
    {
        return int(member.server.requests(method, pattern).size());
    }
    // With no matching request the result is an empty object, and a lookup in it yields a default
    // such as 0 or false. A test therefore waits for the request before it reads the body.
    QJsonObject lastBody(const QByteArray& method, const QString& pattern) const
    {
        const QList<RecordedRequest> all = member.server.requests(method, pattern);
        return all.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(all.last().body).object();
    }
    void waitForReader()
    {
        // Waits in two steps, because the reader has to exist before its loading state can be
        // asked. Rendering the PDF gets a longer limit than the default wait.
        QTRY_VERIFY(reader());
        QTRY_VERIFY_WITH_TIMEOUT(!reader()->isLoading() && reader()->pageCount() == 6, 15000);
    }
};

// The table tests need no window. In the screen tests each harness brings its own server state, so
// nothing one test does to a meeting carries over to the next.
class LiveCockpitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // --- the rules, as tables -------------------------------------------------------------------------

    void menuByRoleAndState_data()
    {
        QTest::addColumn<bool>("host");
        QTest::addColumn<bool>("presented");
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("openVote");
        QTest::addColumn<bool>("hasPrivate");
        QTest::addColumn<int>("devices");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("member, nothing presented")
            << false << false << true << false << false << 1 << QStringList{u"versions"_s};
        // Three conditions show in this row: a presented document adds "annotations" and
        // "markread", private notes add "delprivate", and a second device adds "devices". The next
        // row drops the notes and one device and loses just those two entries.
        QTest::newRow("member, presented, private notes, two devices")
            << false << true << true << false << true << 2
            << QStringList{u"annotations"_s, u"delprivate"_s, u"versions"_s, u"markread"_s, u"devices"_s};
        QTest::newRow("member, presented, no private notes")
            << false << true << true << false << false << 1
            << QStringList{u"annotations"_s, u"versions"_s, u"markread"_s};
        QTest::newRow("host, started")
            << true << false << true << false << false << 1
            << QStringList{u"versions"_s, u"-"_s, u"startvote"_s, u"decision"_s, u"end"_s};
        // An open vote takes away "startvote" and leaves the other host entries. The row below
        // gets the same list for a different reason, a meeting that has not started.
        QTest::newRow("host, a vote open") << true << false << true << true << false << 1
                                           << QStringList{u"versions"_s, u"-"_s, u"decision"_s, u"end"_s};
        QTest::newRow("host, not started") << true << false << false << false << false << 1
                                           << QStringList{u"versions"_s, u"-"_s, u"decision"_s, u"end"_s};
    }

    void menuByRoleAndState()
    {
        QFETCH(bool, host);
        QFETCH(bool, presented);
        QFETCH(bool, started);
        QFETCH(bool, openVote);
        QFETCH(bool, hasPrivate);
        QFETCH(int, devices);
        QFETCH(QStringList, values);
        LiveSnapshot s = tableSnapshot(host, presented);
        if (!started)
            s.state = u"Scheduled"_s;
        if (openVote)
            s.votes = {LiveVote::fromJson(QJsonObject{{u"id"_s, u"v1"_s}, {u"status"_s, u"Open"_s}})};
        // The devices differ by session id only, d0 and d1 for a count of 2, so the entry depends
        // on how many there are and not on their names.
        for (int i = 0; i < devices; ++i)
            s.myDevices.append(LiveDevice{.sessionId = u"d%1"_s.arg(i), .deviceName = u"Desk"_s});
        QCOMPARE(valuesOf(cockpitMenuEntries(s, {.host = host, .hasPrivate = hasPrivate, .votingOn = true})),
                 values);
        // With the voting switch off a host is never offered "Start vote".
        if (host)
            QVERIFY(
                !valuesOf(cockpitMenuEntries(s, {.host = true, .votingOn = false})).contains(u"startvote"_s));
    }

    void documentBarByRoleAndState_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("policy");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QStringList>("ids");
        // The policies travel through the table as int and are cast back to LaserPolicy in the
        // test, so the enum needs no registration as a test data type.
        const int anyone = int(LaserPolicy::anyone);
        const int presenterOnly = int(LaserPolicy::presenterOnly);
        const int disabled = int(LaserPolicy::disabled);
        QTest::newRow("presenter host, anyone")
            << u"presenterHost"_s << anyone << false
            << QStringList{u"annotate"_s, u"laser"_s,  u"agenda"_s,  u"stop"_s,
                           u"lock"_s,     u"assign"_s, u"addfile"_s, u"laserpolicy"_s};
        // While an action is running the buttons stay in place but stop, lock, assign and addfile
        // are disabled. Annotate, laser, agenda and the laser policy stay usable.
        QTest::newRow("presenter host, busy")
            << u"presenterHost"_s << anyone << true
            << QStringList{u"annotate"_s,  u"laser"_s,       u"agenda"_s,       u"stop(off)"_s,
                           u"lock(off)"_s, u"assign(off)"_s, u"addfile(off)"_s, u"laserpolicy"_s};
        // The laser button stays because this host is also the presenter. "laserpolicy" is gone,
        // though the same host has it under the anyone policy.
        QTest::newRow("presenter host, presenter only")
            << u"presenterHost"_s << presenterOnly << false
            << QStringList{u"annotate"_s, u"laser"_s,  u"agenda"_s, u"stop"_s,
                           u"lock"_s,     u"assign"_s, u"addfile"_s};
        QTest::newRow("host, disabled")
            << u"host"_s << disabled << false
            << QStringList{u"annotate"_s, u"agenda"_s, u"follow"_s, u"take"_s, u"assign"_s, u"addfile"_s};
        // The right to control sync gives a member "take" where a plain member has "request". Busy
        // disables take but not follow, and the next row shows that request stays enabled as well.
        QTest::newRow("member with sync right")
            << u"syncMember"_s << anyone << true
            << QStringList{u"annotate"_s, u"laser"_s, u"agenda"_s, u"follow"_s, u"take(off)"_s};
        QTest::newRow("member") << u"member"_s << anyone << true
                                << QStringList{u"annotate"_s, u"laser"_s, u"agenda"_s, u"follow"_s,
                                               u"request"_s};
        QTest::newRow("member, presenter only")
            << u"member"_s << presenterOnly << false
            << QStringList{u"annotate"_s, u"agenda"_s, u"follow"_s, u"request"_s};
        // Without a participant session there is nobody to ask on behalf of, so the request button
        // is left out.
        QTest::newRow("member without session")
            << u"noSession"_s << anyone << false
            << QStringList{u"annotate"_s, u"laser"_s, u"agenda"_s, u"follow"_s};
    }

    void documentBarByRoleAndState()
    {
        QFETCH(QString, who);
        QFETCH(int, policy);
        QFETCH(bool, busy);
        QFETCH(QStringList, ids);
        // "ost" matches both "host" and "presenterHost" despite the capital H in the second; the
        // names of the member rows do not contain it.
        const bool host = who.contains(u"ost"_s);
        LiveSnapshot s = tableSnapshot(host, true, who == u"presenterHost"_s);
        s.canControlSync = who == u"syncMember"_s;
        if (who == u"noSession"_s)
            s.participantSessionId.clear();
        // The laser client is present in all rows, so a missing laser button comes from the policy
        // and the person's role.
        DocumentBarInputs in{
            .host = host, .busy = busy, .hasLaser = true, .laserPolicy = LaserPolicy(policy)};
        QCOMPARE(idsOf(documentBarButtons(s, in)), ids);
    }

    void laserAvailability_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<bool>("presenter");
        QTest::addColumn<bool>("canManage");
        QTest::addColumn<bool>("allow");
        QTest::addColumn<bool>("shown");
        QTest::newRow("anyone, allowed") << int(LaserPolicy::anyone) << false << false << true << true;
        // Under the anyone policy being the presenter does not help when participants are blocked,
        // as this row shows; the right to manage does, as in the next one. Under presenterOnly the
        // presenter's role decides even with participants blocked, and under disabled nobody gets
        // the laser.
        QTest::newRow("anyone, blocked") << int(LaserPolicy::anyone) << true << false << false << false;
        QTest::newRow("anyone, blocked, manager")
            << int(LaserPolicy::anyone) << false << true << false << true;
        QTest::newRow("presenter only, member")
            << int(LaserPolicy::presenterOnly) << false << false << true << false;
        QTest::newRow("presenter only, presenter")
            << int(LaserPolicy::presenterOnly) << true << false << false << true;
        QTest::newRow("disabled, manager") << int(LaserPolicy::disabled) << true << true << true << false;
    }

    void laserAvailability()
    {
        QFETCH(int, policy);
        QFETCH(bool, presenter);
        QFETCH(bool, canManage);
        QFETCH(bool, allow);
        QFETCH(bool, shown);
        const LiveSnapshot s = tableSnapshot(false, true, presenter);
        DocumentBarInputs in{.hasLaser = true,
                             .laserPolicy = LaserPolicy(policy),
                             .laserCanManage = canManage,
                             .laserAllowParticipants = allow};
        QCOMPARE(laserAvailable(s, in), shown);
        // No client or the switch off: never.
        in.hasLaser = false;
        QVERIFY(!laserAvailable(s, in));
        // The second check fixes the fallback: a policy name that is not recognised counts as
        // anyone, so an unexpected value from the server leaves the laser open to participants.
        QCOMPARE(laserPolicyOf(u"Disabled"_s), LaserPolicy::disabled);
        QCOMPARE(laserPolicyOf(u"whatever"_s), LaserPolicy::anyone);
    }

    void chatBadgeAndPanel()
    {
        // The arguments are the message count and the number already seen. 150 unread is capped at
        // 99, and 3 messages with 5 seen would give -2, which shows no badge, just as 0 does.
        QCOMPARE(chatBadgeText(150, 0), u"99"_s);
        QCOMPARE(chatBadgeText(3, 5), QString());
        QCOMPARE(chatBadgeText(4, 4), QString());
        QCOMPARE(chatBadgeText(5, 4), u"1"_s);
        // Wide: 42 % within 340..460 along the trailing edge.
        QCOMPARE(chatPanelRect({1000, 600}, true, false), QRect(580, 0, 420, 600));
        // 42 % of 2000 is 840, cut to the limit of 460, so the left edge is 2000 - 460 = 1540.
        QCOMPARE(chatPanelRect({2000, 600}, true, false), QRect(1540, 0, 460, 600));
        // 42 % of 700 is 294, raised to the minimum of 340. The last argument mirrors the layout,
        // so the trailing edge is the left one and x is 0.
        QCOMPARE(chatPanelRect({700, 600}, true, true), QRect(0, 0, 340, 600));
        // Narrow: the bottom 84 %.
        QCOMPARE(chatPanelRect({400, 1000}, false, false), QRect(0, 160, 400, 840));
        // Either of the last two conditions is enough to hide the floating buttons; they show when
        // all three are false.
        QVERIFY(!floatingButtonsShown(false, true, false));
        QVERIFY(!floatingButtonsShown(false, false, true));
        QVERIFY(floatingButtonsShown(false, false, false));
    }

    void requestsAndCandidates()
    {
        LiveSnapshot s = tableSnapshot(true, true);
        // One person for each reason to be left out: the user's own request, a request from
        // somebody offline (b), no request at all (c) and a guest without a session id. That
        // leaves Omar's session "a" as the single request.
        s.participants = {person(u"me"_s, u"Amira"_s, true, true), person(u"a"_s, u"Omar"_s, true, true),
                          person(u"b"_s, u"Layla"_s, false, true), person(u"c"_s, u"Sami"_s, true, false),
                          person({}, u"Guest"_s)};
        const QList<LiveParticipant> requests = presenterRequestsOf(s);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].sessionId, u"a"_s);
        s.isOrganizer = s.canManageLifecycle = false;
        QVERIFY(presenterRequestsOf(s).isEmpty()); // no right to present: no banner
        // All but the guest without a session id are candidates, the user included, which makes 4.
        // For a hand-over the user drops out as well, leaving a, c and b.
        QCOMPARE(assignCandidatesOf(s, false).size(), 4);
        const QList<LiveParticipant> handOver = assignCandidatesOf(s, true);
        QCOMPARE(handOver.size(), 3);
        QCOMPARE(handOver.last().sessionId, u"b"_s); // the offline one last
        QVERIFY(iRequestedToPresent(s));
    }

    // --- the screen ---------------------------------------------------------------------------------------

    // A member follows: the embedded reader turns with the presenter's page sync; a page jump of
    // the presenter's reader reaches the server as its page sync.
    void followerTurnsWithThePresenter()
    {
        CockpitHarness h;
        h.open();
        h.waitForReader();
        QCOMPARE(h.reader()->objectName(), u"live-pack-"_s + kPackDocumentId);
        QCOMPARE(h.reader()->page(), 1);
        QCOMPARE(h.barIds(),
                 (QStringList{u"annotate"_s, u"laser"_s, u"agenda"_s, u"follow"_s, u"request"_s}));
        // The server's page is changed along with the event, so a snapshot fetched afterwards
        // agrees with the announced page 4 and does not pull the reader back.
        h.meeting().page = 4;
        h.live.announce(kCockpitMeeting, u"document.page.sync"_s, {{u"pageNo"_s, 4}});
        QTRY_COMPARE(h.reader()->page(), 4);

        // Taking the role: the reader now drives, and its page turns reach the server.
        h.meeting().members[0].organizer = true;
        // Amira is the first member in the harness, and her new role reaches the cockpit with this
        // refresh. As a host she is offered "take" in place of "request".
        QVERIFY(refreshLiveSnapshot(h.c()));
        QTRY_VERIFY_WITH_TIMEOUT(h.bar(u"take"_s), 15000);
        QTest::mouseClick(h.bar(u"take"_s), Qt::LeftButton);
        QTRY_COMPARE(h.toasts.contains(u"You have control"_s), true);
        QTRY_VERIFY(h.c().isPresenter());
        QTRY_VERIFY(h.bar(u"stop"_s));
        QCOMPARE(h.meeting().controllerEmail, kAmira);
        // Kept for its address alone, to show at the end that changing from follower to presenter
        // did not rebuild the reader.
        const QObject* same = h.reader();
        h.reader()->jumpTo(2);
        // At least one is enough, since the reader may report its page more than once. The last
        // body must carry page 2, where the jump from page 4 landed.
        QTRY_VERIFY(h.requests("POST", u"/api/live-workspace/{id}/sync-page"_s) >= 1);
        QCOMPARE(h.lastBody("POST", u"/api/live-workspace/{id}/sync-page"_s).value(u"pageNo"_s).toInt(), 2);
        QCOMPARE(h.reader(), same); // the same reader, given new parameters
    }

    // The reader stays through two snapshots without a document; the third closes it.
    void readerOutlastsTwoMisses()
    {
        CockpitHarness h;
        h.open();
        h.waitForReader();
        // The document disappears on the server while the meeting goes on, so the snapshots that
        // follow arrive normally but name no document.
        h.meeting().presentedDocumentId.clear();
        for (int miss = 1; miss <= 2; ++miss) {
            QVERIFY(refreshLiveSnapshot(h.c()));
            // Waiting for the exact count ties each refresh to one miss. An extra snapshot in
            // between would push the counter past the expected value and fail here instead of
            // closing the reader early.
            QTRY_COMPARE(h.c().state().docMisses, miss);
            QVERIFY(h.tab().showsDocument());
        }
        QVERIFY(refreshLiveSnapshot(h.c()));
        QTRY_VERIFY(!h.tab().showsDocument());
        QTRY_VERIFY(!h.tab().reader());
        QVERIFY(h.screen->findChild<QWidget*>(u"liveNoDocCard"_s));
    }

    // Present, stop, lock (a failed lock is not shown as set), and present without a pack.
    void presenterFlows()
    {
        // An organizer with nothing presented, which is the state that offers the present button.
        CockpitHarness h(true, false);
        h.open();
        QTRY_VERIFY(h.screen->findChild<QPushButton*>(u"livePresentButton"_s));
        auto* present = h.screen->findChild<QPushButton*>(u"livePresentButton"_s);
        QTest::mouseClick(present, Qt::LeftButton);
        QTRY_VERIFY(h.toasts.contains(u"Presenting the agenda pack"_s));
        QCOMPARE(h.meeting().presentedDocumentId, kPackDocumentId);
        QTRY_VERIFY(h.tab().showsDocument());
        h.waitForReader();
        QVERIFY(h.c().isPresenter());

        // Lock fails: nothing shows as locked; then it takes.
        h.member.server.setFault("POST", u"/LiveMeeting/Presenter/LockScreens"_s,
                                 RouteFault::withStatus(500));
        QTRY_VERIFY(h.bar(u"lock"_s));
        QTest::mouseClick(h.bar(u"lock"_s), Qt::LeftButton);
        QTRY_COMPARE(h.requests("POST", u"/LiveMeeting/Presenter/LockScreens"_s), 1);
        // The lock can be judged once the failed request has been fully handled. Checking sooner
        // would pass simply because no answer had arrived yet.
        QTRY_VERIFY(!h.c().state().busy);
        QVERIFY(!h.c().state().screensLocked);
        QCOMPARE(h.bar(u"lock"_s)->text(), u"Lock"_s);
        h.member.server.clearFaults();
        QTest::mouseClick(h.bar(u"lock"_s), Qt::LeftButton);
        QTRY_VERIFY(h.toasts.contains(u"Screens locked"_s));
        QTRY_COMPARE(h.bar(u"lock"_s)->text(), u"Unlock"_s);
        // The body is read after the second click, so it belongs to the attempt that succeeded and
        // must ask for locked, not for a toggle.
        QVERIFY(h.lastBody("POST", u"/LiveMeeting/Presenter/LockScreens"_s).value(u"locked"_s).toBool());

        // Stop: back to the list at once.
        QTest::mouseClick(h.bar(u"stop"_s), Qt::LeftButton);
        // Generous waits: under the sanitizers on a loaded machine the stop takes seconds.
        QTRY_VERIFY_WITH_TIMEOUT(h.toasts.contains(u"Stopped presenting"_s), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!h.tab().showsDocument(), 20000);
        QVERIFY(!h.c().state().presenting);

        // No pack: the role is not claimed.
        h.meeting().documents = QJsonArray();
        // The document list is already empty, and the bootstrap answer is emptied too, so neither
        // can supply a pack.
        h.member.server.routeJson("POST", u"/api/live-workspace/{id}/bootstrap"_s, QJsonObject());
        // One present request was already made earlier in this test, so the check compares with
        // this count and not with zero.
        const int presents = h.requests("POST", u"/api/live-workspace/{id}/present-document"_s);
        spawn(h.c().present());
        QTRY_VERIFY(h.toasts.contains(u"No agenda pack to present."_s));
        QCOMPARE(h.requests("POST", u"/api/live-workspace/{id}/present-document"_s), presents);
        QVERIFY(!h.c().state().presenting);
    }

    // A member asks to present and withdraws; the presenter's banner accepts or declines.
    void requestsReachTheBanner()
    {
        CockpitHarness member;
        member.open();
        member.waitForReader();
        QTest::mouseClick(member.bar(u"request"_s), Qt::LeftButton);
        QTRY_VERIFY(member.toasts.contains(u"Request sent to the presenter"_s));
        QVERIFY(member.meeting().presenterRequests.contains(kAmira));
        QTRY_COMPARE(member.bar(u"request"_s)->text(), u"Requested"_s);
        QTest::mouseClick(member.bar(u"request"_s), Qt::LeftButton);
        QTRY_VERIFY(member.toasts.contains(u"Request withdrawn"_s));
        QVERIFY(!member.meeting().presenterRequests.contains(kAmira));
        // This harness lives until the end of the function, so its pages are closed here to keep
        // two cockpits from being on screen together. Its destructor closes pages again later.
        member.closePages();

        // The host sees Layla's request (and not that of a disconnected Omar).
        CockpitHarness host(true, true, kAmira);
        // Both requests are on the server before the screen opens, so the first snapshot already
        // holds them. Omar then leaves the room, which must keep his request out of the banner.
        host.meeting().presenterRequests = {kLayla, kOmar};
        host.meeting().joined.remove(kOmar);
        host.open();
        QTRY_COMPARE(host.screen->findChildren<QWidget*>(u"livePresentRequest"_s).size(), 1);
        // The server names her controller before this device claimed the role: she presents, not follows.
        QVERIFY(!host.c().state().presenting);
        QTRY_COMPARE(host.screen->findChild<KitText*>(u"livePresenterLine"_s)->text(),
                     u"· You are presenting"_s);
        // Full screen keeps the banner; its controls sit below it, clear of its buttons.
        host.c().toggleDocFullscreen();
        // Banner and controls may have different parents, so their rectangles are both mapped to
        // the screen before they are compared.
        const auto onScreen = [&host](QWidget* w) {
            return QRect(w->mapTo(host.screen, QPoint(0, 0)), w->size());
        };
        QWidget* banner = host.screen->findChild<QWidget*>(u"livePresentRequestBanner"_s);
        QWidget* controls = host.screen->findChild<QWidget*>(u"liveFullscreenControls"_s);
        QTRY_VERIFY(banner->isVisible() && controls->isVisible());
        // Just below the banner, which moved up with the bars gone.
        QTRY_VERIFY(onScreen(controls).top() > onScreen(banner).bottom() &&
                    onScreen(controls).top() < onScreen(banner).bottom() + 30);
        host.c().toggleDocFullscreen();
        QTRY_VERIFY(!controls->isVisible());
        auto* decline = host.screen->findChild<QPushButton*>(u"liveRequestDecline"_s);
        QTest::mouseClick(decline, Qt::LeftButton);
        // The request count shows that the decline was sent; the empty banner shows that the
        // answer was applied. Then the toasts are checked, so a decline handled as an acceptance
        // would be caught.
        QTRY_COMPARE(host.requests("POST", u"/LiveMeeting/Presenter/Decline"_s), 1);
        QTRY_VERIFY(host.screen->findChildren<QWidget*>(u"livePresentRequest"_s).isEmpty());
        QVERIFY(!host.toasts.join(u'|').contains(u"now the presenter"_s));

        host.meeting().presenterRequests = {kLayla};
        QVERIFY(refreshLiveSnapshot(host.c()));
        QTRY_VERIFY(host.screen->findChild<QPushButton*>(u"liveRequestAccept"_s));
        QTest::mouseClick(host.screen->findChild<QPushButton*>(u"liveRequestAccept"_s), Qt::LeftButton);
        QTRY_VERIFY(host.toasts.contains(u"Layla Nasser is now the presenter"_s));
        QCOMPARE(host.meeting().controllerEmail, kLayla);
        QTRY_VERIFY(host.screen->findChildren<QWidget*>(u"livePresentRequest"_s).isEmpty());
        // Layla's request must not stay marked as being accepted once it is done, or a later
        // request of hers could start out in that state.
        QVERIFY(host.c().state().acceptingPresenterRequests.isEmpty());
    }

    // Follow turns the reader back even when the server refuses it.
    void followSignalsFirst()
    {
        CockpitHarness h;
        h.open();
        h.waitForReader();
        // The refusal separates the two effects of the button: the local signal to the reader and
        // the request to the server.
        h.member.server.setFault("POST", u"/api/live-workspace/{id}/follow-presenter"_s,
                                 RouteFault::withStatus(500));
        const int before = h.c().state().reFollowSignal;
        QTest::mouseClick(h.bar(u"follow"_s), Qt::LeftButton);
        // Compared directly after the click, without waiting. The signal must be raised inside the
        // click itself, before any answer from the server can be handled.
        QCOMPARE(h.c().state().reFollowSignal, before + 1);
        QTRY_VERIFY(h.toasts.join(u'|').contains(u"Could not follow: "_s));
    }

    // Annotate and laser are never both on; full screen hides the bars and shows its own controls.
    void togglesAndFullscreen()
    {
        CockpitHarness h;
        h.open();
        h.waitForReader();
        QTest::mouseClick(h.bar(u"annotate"_s), Qt::LeftButton);
        QTRY_VERIFY(h.c().state().annotating);
        // The floating buttons are hidden while annotating and come back below once annotating
        // ends.
        QVERIFY(!h.screen->findChild<QWidget*>(u"liveFabs"_s)->isVisible());
        // Switching the laser takes effect within the call, so it is checked at once. Annotating
        // is a task, so the test starts it and waits for the state to change.
        h.c().toggleLaser();
        QVERIFY(h.c().state().laserMode && !h.c().state().annotating);
        spawn(h.c().toggleAnnotate());
        QTRY_VERIFY(h.c().state().annotating);
        QVERIFY(!h.c().state().laserMode);
        spawn(h.c().toggleAnnotate());
        QTRY_VERIFY(!h.c().state().annotating);
        QTRY_VERIFY(h.screen->findChild<QWidget*>(u"liveFabs"_s)->isVisible());

        h.c().toggleDocFullscreen();
        QVERIFY(!h.screen->findChild<QWidget*>(u"liveAppBar"_s)->isVisible());
        QVERIFY(!h.screen->findChild<QWidget*>(u"liveStatusStrip"_s)->isVisible());
        QVERIFY(h.screen->findChild<QWidget*>(u"liveFullscreenControls"_s)->isVisible());
        // The document bar stays in full screen, unlike the app bar and the status strip, so the
        // presenter keeps the document's buttons.
        QVERIFY(h.tab().documentBar()->isVisible());
        QTest::mouseClick(h.screen->findChild<QPushButton*>(u"liveExitFullscreen"_s), Qt::LeftButton);
        QVERIFY(!h.c().state().docFullscreen);
        QVERIFY(h.screen->findChild<QWidget*>(u"liveAppBar"_s)->isVisible());

        // In full screen an open roster is not drawn, yet the floating buttons stay hidden.
        h.c().toggleRoster();
        QVERIFY(h.cockpit().roster()->isVisible());
        h.c().toggleDocFullscreen();
        QVERIFY(!h.cockpit().roster()->isVisible());
        QVERIFY(!h.screen->findChild<QWidget*>(u"liveFabs"_s)->isVisible());
        // Closes the roster while still in full screen, where it was open but not drawn. The
        // buttons return, so it is the open state that hid them, not full screen.
        h.c().toggleRoster();
        QVERIFY(h.screen->findChild<QWidget*>(u"liveFabs"_s)->isVisible());
        h.c().toggleDocFullscreen();
    }

    // The chat button's badge, the chat layer above everything and a press outside it closing it.
    void chatLayerAndBadge()
    {
        CockpitHarness h;
        // The messages are stored before the screen opens, so all three arrive as unread with the
        // first snapshot.
        for (int i = 0; i < 3; ++i)
            h.meeting().chats.append(QJsonObject{{u"id"_s, u"c%1"_s.arg(i)},
                                                 {u"createdByName"_s, u"Omar"_s},
                                                 {u"messageText"_s, u"Hello"_s},
                                                 {u"messageKind"_s, u"text"_s}});
        h.open();
        auto* badge = h.screen->findChild<KitText*>(u"liveChatBadge"_s);
        QTRY_COMPARE(badge->text(), u"3"_s);
        QTest::mouseClick(h.screen->findChild<QToolButton*>(u"liveChatFab"_s), Qt::LeftButton);
        QVERIFY(h.c().state().chatOpen);
        // Opening the chat marks the three messages as seen. That is why the badge stays hidden
        // after closing: 3 - 3 leaves nothing unread.
        QCOMPARE(h.c().state().chatSeenCount, 3);
        auto* layer = h.screen->findChild<QWidget*>(u"liveChatLayer"_s);
        QVERIFY(layer->isVisible());
        auto* panel = h.screen->findChild<QWidget*>(u"liveChatPanel"_s);
        QCOMPARE(panel->width(), 378); // 42 % of 900
        // The panel covers the last 378 of 900 pixels, from x = 522 on, so a press at x = 10 hits
        // the layer and not the panel.
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(10, 100));
        QVERIFY(!h.c().state().chatOpen);
        QVERIFY(!badge->isVisible());
    }

    // The menu's reader entries reach the embedded reader; "End meeting" asks first.
    void menuRunsTheReaderAndAsksBeforeEnding()
    {
        CockpitHarness h(true, true, kAmira);
        h.open();
        h.waitForReader();
        QMenu* menu = h.cockpit().buildMenu(h.screen);
        QStringList values;
        for (QAction* a : menu->actions())
            values << (a->isSeparator() ? u"-"_s : a->data().toString());
        // The built menu carries the same values as the rule tables, dividers included. Amira has
        // one device and no private notes here, so "devices" and "delprivate" are missing.
        QCOMPARE(values, (QStringList{u"annotations"_s, u"versions"_s, u"markread"_s, u"-"_s, u"startvote"_s,
                                      u"decision"_s, u"end"_s}));
        delete menu;
        h.cockpit().runMenu(u"annotations"_s);
        QTRY_VERIFY(h.screen->window()->findChild<QWidget*>(u"annotationsListSheet"_s));
        // The list sheet is dismissed before the next entries run, so that it does not cover the
        // end dialog that is clicked later.
        for (KitModalSheet* sheet : h.screen->window()->findChildren<KitModalSheet*>())
            sheet->dismiss();
        h.cockpit().runMenu(u"nonsense"_s);
        h.cockpit().runMenu(u"end"_s);
        QTRY_VERIFY(h.screen->window()->findChild<QWidget*>(u"liveEndDialog"_s));
        QTest::mouseClick(h.screen->window()->findChild<QPushButton*>(u"liveEndCancel"_s), Qt::LeftButton);
        // Absence cannot be waited for, so a state request sent by mistake gets a short time to
        // arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(h.requests("POST", u"/api/live-workspace/{id}/state"_s), 0);
    }

    // Hand-over before leaving: nobody else present asks; the sheet hands the role over.
    void handOverBeforeLeaving()
    {
        CockpitHarness h(true, true, kAmira);
        // Leaves Amira alone in the room once she opens the screen, so there is nobody to hand the
        // role to.
        h.meeting().joined.clear();
        h.open();
        bool answered = false;
        bool leave = true;
        // The lambda captures nothing and takes references as parameters, because a coroutine's
        // parameters live in its own frame while captures would go away with the temporary lambda.
        // The referenced locals must outlast the task, so the test waits for answered.
        spawn([](CockpitHarness& h, bool& answered, bool& leave) -> QCoro::Task<> {
            leave = co_await h.cockpit().assignPresenterThenLeave();
            answered = true;
        }(h, answered, leave));
        QTRY_VERIFY(h.screen->window()->findChild<QPushButton*>(u"liveHandOverBack"_s));
        QTest::mouseClick(h.screen->window()->findChild<QPushButton*>(u"liveHandOverBack"_s), Qt::LeftButton);
        QTRY_VERIFY(answered);
        // leave began as true, so false can only come from the finished task. The second round
        // starts from this false and expects true, which proves its answer in the same way.
        QVERIFY(!leave);

        h.meeting().joined.insert(kOmar);
        QVERIFY(refreshLiveSnapshot(h.c()));
        // Amira and Omar make two. Waiting for the count ensures that the next call finds someone
        // to offer, and that the pick button can only stand for Omar.
        QTRY_COMPARE(h.c().peopleInRoom(), 2);
        answered = false;
        spawn([](CockpitHarness& h, bool& answered, bool& leave) -> QCoro::Task<> {
            leave = co_await h.cockpit().assignPresenterThenLeave();
            answered = true;
        }(h, answered, leave));
        QTRY_VERIFY(h.screen->window()->findChild<QPushButton*>(u"livePickPerson"_s));
        QTest::mouseClick(h.screen->window()->findChild<QPushButton*>(u"livePickPerson"_s), Qt::LeftButton);
        QTRY_VERIFY(answered);
        QVERIFY(leave);
        QCOMPARE(h.meeting().controllerEmail, kOmar);
        QVERIFY(h.toasts.contains(u"Handed over to Omar Saleh"_s));
    }

    // --- looks ---------------------------------------------------------------------------------------------

    void looks_data() { addAppearanceRows(); }

    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Language and theme are set before a harness is built, so the widgets are created with
        // them. Both are global, which is why the end of the test sets them back to English and
        // light.
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        const QString look = appearanceName(dark, arabic);
        // The short wait lets layout and painting settle. Accessibility is checked before the
        // picture is saved, with the picture's name in the failure message.
        const auto shoot = [&look](QWidget* w, const QString& name) {
            QTest::qWait(50);
            QVERIFY2(expectAccessible(w), qPrintable(name));
            QVERIFY(w->grab().save(screenshotPath(u"live_cockpit_"_s + name + u'_' + look)));
        };
        {
            // The presenter, who is host: the full bar, a request in the banner, the host menu.
            CockpitHarness h(true, true, kAmira);
            // Set before the screen opens, so the banner with Layla's request is part of the first
            // pictures.
            h.meeting().presenterRequests = {kLayla};
            h.open();
            h.waitForReader();
            QTRY_VERIFY(h.screen->findChild<QPushButton*>(u"liveRequestAccept"_s));
            shoot(h.screen, u"presenter"_s);
            QMenu* menu = h.cockpit().buildMenu(h.screen);
            menu->popup(h.screen->mapToGlobal(QPoint(400, 40)));
            QTRY_VERIFY(menu->isVisible());
            shoot(menu, u"host_menu"_s);
            // A longer translation may not fit the menu, so each look also checks that no entry is
            // cut off, and the failure lists those that are.
            const QStringList cut = menuEntriesNotWhole(menu);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u"; "_s)));
            menu->close();
            delete menu;
            h.c().toggleDocFullscreen();
            shoot(h.screen, u"fullscreen"_s);
            h.c().toggleDocFullscreen();
            spawn(h.cockpit().assignPresenter());
            QTRY_VERIFY(h.screen->window()->findChild<QWidget*>(u"liveAssignSheet"_s));
            QWidget* sheet = h.screen->window()->findChild<QWidget*>(u"liveAssignSheet"_s);
            QTRY_VERIFY(sheet->isVisible());
            shoot(h.screen->window(), u"assign_sheet"_s);
            // The sheet is dismissed before the chat opens, so it is not left over the chat
            // picture.
            KitModalSheet::of(sheet)->dismiss();
            h.c().openChat();
            shoot(h.screen, u"chat"_s);
        }
        {
            // A member following.
            CockpitHarness h;
            // The harness above was destroyed with its block, so this one starts with a fresh
            // server and window in the same language and theme.
            h.open();
            h.waitForReader();
            shoot(h.screen, u"member"_s);
        }
        {
            // Nothing presented: the host's card, and the hand-over sheet.
            CockpitHarness h(true, false);
            h.meeting().joined = {kOmar, kLayla};
            h.open();
            QTRY_VERIFY(h.screen->findChild<QWidget*>(u"liveNoDocCard"_s));
            shoot(h.screen, u"no_document"_s);
            // The cockpit is passed as a parameter for the same lifetime reason as in
            // handOverBeforeLeaving. The answer is not needed; the call just brings up the sheet.
            spawn([](LiveCockpit* c) -> QCoro::Task<> {
                co_await c->assignPresenterThenLeave();
            }(&h.cockpit()));
            QTRY_VERIFY(h.screen->window()->findChild<QWidget*>(u"liveHandOverSheet"_s));
            QWidget* sheet = h.screen->window()->findChild<QWidget*>(u"liveHandOverSheet"_s);
            QTRY_VERIFY(sheet->isVisible());
            shoot(h.screen->window(), u"hand_over_sheet"_s);
            KitModalSheet::of(sheet)->dismiss();
        }
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }
};

} // namespace quorvel

// The test class is declared in a .cpp file, so its generated moc code has to be included after it
// for the slots to be found.
QTEST_MAIN(quorvel::LiveCockpitTest)
#include "tst_live_cockpit.moc"
