/*
 * Drives the host's page for a call with guests from outside and compares what it shows with what
 * a test server and fake media rooms recorded. Each test builds a HostCallHarness, opens the page
 * with host() or hostLive(), then acts through clicks, room signals, server faults or steps of the
 * harness clock. Timers such as the lobby poll and the connect watchdog follow that clock, while
 * replies arrive through the real event loop. A test that steps the clock therefore also has to
 * let the loop run before it reads the page.
 */
#include "calling_harness.h"

#include "core/util/async.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "features/calling/ui/meet_guest_screen.h"
#include "features/guest/ui/guest_person_tile.h"
#include "features/guest/ui/invite_sheet.h"
#include "features/media/ui/call_chat_dock.h"
#include "features/media/ui/mic_blocked_view.h"
#include "features/media/ui/screen_share_sheets.h"
#include "org_server/guest_calls.h"
#include "support/accessibility_check.h"
#include "support/call_chat_routes.h"
#include "support/host_call_pages.h"
#include "support/screenshots.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Serves both as an exact route and as a prefix: count() takes it with patterns such as
// /{id}/start added, and memberWrites() matches any path that begins with it.
const QString kInvites = u"/api/call-invite"_s;
// The player's record is searched for this text, so a change to the sound, the loop or the volume
// in the page's ringback has to be made here too.
const QString kRingbackPlay = u"play quorvel_call_ringback loop=1 volume=0.6"_s;

// Amira hosting guest calls: the organisation's guest calls kept by the test server, the chat routes
// that keep the call's lines, the platform's media rooms in the test's hands and a message bar.
struct HostCallHarness : CallingHarness {
    // The base harness is complete before these members are built, so its member server already
    // exists when the call and chat routes are added to it.
    GuestCalls calls{member->server, {.memberAuth = TestOrgServer::Auth::None}};
    CallChatRoutes chat{member->server};
    BottomMessageHost* messages = nullptr;

    HostCallHarness()
    {
        // Set in the constructor so that it is in place before a page asks for a room. A test that
        // assigns prepare again replaces this hook as a whole, and its rooms then lack the host
        // participant given here.
        rooms->prepare = [](FakeMediaRoom& room) {
            room.joinAs = FakeMediaRoom::participant(u"PA_host"_s, u"amira@northwind.example"_s,
                                                     u"Amira Haddad"_s, true);
        };
        // Takes the harness clock, so the life of a message follows the test's time and not the
        // wall clock.
        messages = new BottomMessageHost(window.get(), &clock);
        // Attaching the host to the key is what brings the page's messages to the place where
        // message() reads them.
        rootScaffoldMessengerKey.attach(messages);
    }
    // A destructor body runs before the members and the base are destroyed, so the pages are
    // closed while the call routes, the chat routes and the server they talk to still exist.
    ~HostCallHarness() { closeHostCallPages(window.get(), view, member->server); }

    QPointer<MeetGuestScreen> host(MeetGuestOptions options = {})
    {
        // The view takes the page over, and it is deleted when it closes. The QPointer handed back
        // turns null at that moment, which is what the tests wait for with !page.
        auto* page = new MeetGuestScreen(scope(), std::move(options));
        view->push(page);
        return page;
    }
    // Searches the whole window, because the sheet is not looked for inside the page. Null means
    // that no sheet is open.
    InviteSheet* sheet() const { return window->findChild<InviteSheet*>(); }
    void closeSheet()
    {
        // Waits for the sheet first because it opens asynchronously; dismissing at once could
        // dereference null. The second wait makes sure the sheet is really gone before the test
        // goes on.
        QTRY_VERIFY(sheet());
        KitModalSheet::of(sheet())->dismiss();
        QTRY_VERIFY(!sheet());
    }
    // Opens the page and waits until it is in the room, its sheet opened once and closed again.
    QPointer<MeetGuestScreen> hostLive(MeetGuestOptions options = {})
    {
        QPointer<MeetGuestScreen> page = host(std::move(options));
        // The QTRY macros leave their function with a plain return, which does not compile in a
        // function that returns a value. The lambda returns void, so the waits can stand here. A
        // failed wait leaves just the lambda, and the page is still returned.
        [&] {
            QTRY_VERIFY(page && page->media() && page->media()->micOn());
            QTRY_VERIFY(page->sheetOpen());
            // Waiting for sheetOpen() to turn false as well matters to the lobby tests: the page
            // keeps knocks quiet while it counts the sheet as open.
            closeSheet();
            QTRY_VERIFY(!page->sheetOpen());
        }();
        return page;
    }
    int count(const QByteArray& method, const QString& pattern) const
    {
        return int(member->server.requests(method, pattern).size());
    }
    int memberWrites() const
    {
        // Counts POSTs to whatever route lies below the prefix, so host-session, start, end and
        // by-code are all included. Comparing the value before and after a step shows that the
        // step wrote nothing there, without naming the routes.
        int writes = 0;
        for (const RecordedRequest& r : member->server.requests())
            writes += r.method == "POST" && r.path.startsWith(kInvites);
        return writes;
    }
    // Asks the shared ringtone and not the page, so the answer is still to be had after the page
    // has been deleted.
    bool ringing() const { return CallRingtone::instance().isRingingBack(); }
    QString message() const { return messages->currentMessage(); }
    // A data message from a participant on the room's share or chat topic.
    void shareSignal(const std::shared_ptr<RoomParticipant>& from, const QJsonObject& body)
    {
        // Raises the room's own signal, so the page handles the bytes as it would a message from
        // the network. The sender travels beside the body, and its identity is what comes back as
        // the id in the host's answer.
        Q_EMIT room()->dataReceived(QJsonDocument(body).toJson(QJsonDocument::Compact),
                                    QString::fromLatin1(room_data::kShareTopic), from);
    }
    void chatLine(const std::shared_ptr<RoomParticipant>& from, const QString& text)
    {
        // Uses the payload builder from room_data, so the test does not carry a second copy of the
        // chat format that could drift from it.
        Q_EMIT room()->dataReceived(room_data::chatPayload(from->name, text),
                                    QString::fromLatin1(room_data::kChatTopic), from);
    }
    // The share-topic messages the host's room sent.
    QList<QJsonObject> shareSent() const
    {
        // The room records what was sent on every topic, so other topics are filtered out. Parsing
        // the payloads lets tests compare objects without depending on key order.
        QList<QJsonObject> out;
        for (const FakeMediaRoom::Sent& sent : room()->sent)
            if (sent.topic == QLatin1String(room_data::kShareTopic))
                out << QJsonDocument::fromJson(sent.payload).object();
        return out;
    }
    void passLobby(std::chrono::seconds time)
    {
        // Advancing the clock makes a poll due, but its reply still needs the event loop. Without
        // the short real wait, checks such as !ringing() would read the state from before the
        // reply and pass for the wrong reason.
        clock.advance(time);
        QTest::qWait(30);
    }
};

GuestCall lobbyCall(QList<GuestCallTicket> tickets = {})
{
    // The tickets are the guests already in the lobby when the page opens. Guests who should count
    // as new arrivals are added later with knock().
    GuestCall call{.inviteId = u"inv-1"_s,
                   .pin = u"482913"_s,
                   .linkCode = u"ABCD-EFGH"_s,
                   .hostName = u"Amira Haddad"_s,
                   .title = u"Audit prep"_s,
                   .lobbyEnabled = true,
                   .scheduled = true};
    call.tickets = std::move(tickets);
    return call;
}

QString textOf(QWidget* root, const QString& name)
{
    // A missing widget gives an empty string, so a comparison fails with a readable message and
    // not a crash. A hidden text is found as well, so visibility has to be checked separately with
    // visibleIn().
    auto* text = root->findChild<KitText*>(name);
    return text ? text->text() : QString();
}

bool visibleIn(QWidget* root, const QString& name)
{
    QWidget* widget = root->findChild<QWidget*>(name);
    // isVisibleTo() looks at the widget and its parents below the window, so the answer does not
    // depend on the window itself being on screen.
    return widget && widget->isVisibleTo(root->window());
}

} // namespace

// No harness is kept between slots. Each test that needs one builds its own, so server faults,
// rooms and clock steps do not carry over into the next test.
class MeetGuestScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also after a failed one.
    void cleanup() { resetCallTest(); }

    void layoutRules()
    {
        // The index is the number of people: 0 and 1 give one column, 2 to 4 give two, and 5 to 7
        // give three. The steps from 1 to 2 and from 4 to 5 are the edges to watch.
        const QList<int> columns{1, 1, 2, 2, 2, 3, 3, 3};
        for (int count = 0; count < columns.size(); ++count)
            QCOMPARE(MeetGuestScreen::columnsFor(count), columns.at(count));
        QCOMPARE(MeetGuestScreen::bannerText(1), u"1 guest is waiting to join"_s);
        QCOMPARE(MeetGuestScreen::bannerText(3), u"3 guests are waiting to join"_s);
    }

    // No arguments: one instant session without a title, its room joined with the session's token and
    // the microphone on, the sheet opened once on the session's invitation (nothing more is created),
    // and leaving asks nothing of the server.
    void anInstantCallStartsAndLeavesQuietly()
    {
        HostCallHarness h;
        QPointer<MeetGuestScreen> page = h.hostLive();
        QCOMPARE(h.count("POST", kInvites + u"/host-session"_s), 1);
        // The key must be absent, not merely empty, when the host gave no title.
        QVERIFY(!h.member->server.lastRequest("POST", kInvites + u"/host-session"_s)
                     .json()
                     .toObject()
                     .contains(u"title"_s));
        QCOMPARE(h.room()->token, page->session()->hostToken);
        QCOMPARE(h.room()->url, page->session()->url);
        // The list holds each switch of the microphone in order, so a single true means it was
        // opened once and not toggled since.
        QCOMPARE(h.room()->microphoneCalls, QList<bool>({true}));
        QCOMPARE(page->media()->id(), QString::fromLatin1(MeetGuestScreen::kNoCallId));
        // The pattern has to match the whole path: the host-session request counted above does not
        // count here. Zero means that opening the sheet created no further invitation.
        QCOMPARE(h.count("POST", kInvites), 0);
        QCOMPARE(textOf(page, u"meetGuestTitle"_s), u"Guest call"_s);
        QCOMPARE(textOf(page, u"meetGuestLine"_s), u"Waiting for your guest…"_s);
        QCOMPARE(page->stage(), MeetGuestScreen::Stage::waiting);
        QVERIFY(visibleIn(page, u"meetGuestOpenInvite"_s));

        // "Open invite" opens the same invitation again.
        clickIn(page, u"meetGuestOpenInvite"_s);
        QTRY_VERIFY(h.sheet());
        QCOMPARE(h.sheet()->invite()->inviteId, page->session()->invite.inviteId);
        h.closeSheet();

        const int writes = h.memberWrites();
        // The room is taken before leaving so that the disconnect is checked on the very room this
        // page had joined.
        FakeMediaRoom* room = h.room();
        clickIn(page, u"meetGuestLeave"_s);
        QTRY_VERIFY(!page);
        QTRY_COMPARE(room->disconnects, 1);
        // Shows an absence, so it needs real time: a stray request sent on closing would have
        // reached the server by now and raised the count.
        QTest::qWait(50);
        QCOMPARE(h.memberWrites(), writes);
    }

    // A scheduled call is started with its invitation and ended once, however often leave is pressed.
    void aScheduledCallEndsOnceOnLeave()
    {
        HostCallHarness h;
        const GuestCall call = h.calls.add(lobbyCall());
        QPointer<MeetGuestScreen> page =
            h.hostLive({.title = u"Audit prep"_s, .scheduledInviteId = call.inviteId});
        QCOMPARE(h.count("POST", kInvites + u"/{id}/start"_s), 1);
        QCOMPARE(h.count("POST", kInvites + u"/host-session"_s), 0);
        QCOMPARE(textOf(page, u"meetGuestTitle"_s), u"Audit prep"_s);
        page->leave();
        // The page has to outlive the first leave(). Otherwise the second call would not test a
        // repeated press but touch a deleted object.
        QVERIFY(page);
        page->leave();
        QTRY_VERIFY(!page);
        QTRY_COMPARE(h.count("POST", kInvites + u"/{id}/end"_s), 1);
        // The wait above is satisfied by the first end request. Counting again after a pause is
        // what would catch a second one.
        QTest::qWait(50);
        QCOMPARE(h.count("POST", kInvites + u"/{id}/end"_s), 1);
        QVERIFY(h.calls.call(call.inviteId)->endedUtc);
    }

    // A session given by the link is used without a request; a room that cannot be joined shows the
    // connection failure, and "Try again" asks the server for the session by the link's code.
    void aPresetSessionThenTryAgainResumesByCode()
    {
        HostCallHarness h;
        const GuestCall call = h.calls.add(lobbyCall());
        // Filled by hand with a token of its own, so the token on the joined room tells whether
        // the session came from here or from the server.
        HostSession preset;
        preset.invite.inviteId = call.inviteId;
        preset.invite.linkCode = call.linkCode;
        preset.invite.roomName = call.roomName;
        preset.invite.title = call.title;
        preset.hostToken = u"preset-token"_s;
        preset.url = u"ws://media.example"_s;
        h.rooms->prepare = [](FakeMediaRoom& room) {
            room.joinError =
                MediaRoomError(MediaRoomError::Kind::Unreachable, u"The media server did not answer."_s);
        };
        QPointer<MeetGuestScreen> page = h.host({.resumeCode = call.linkCode, .presetSession = preset});
        QTRY_VERIFY(page->failed());
        QCOMPARE(*page->failureText(), u"Couldn’t connect. Please try again."_s);
        QCOMPARE(h.room()->token, u"preset-token"_s);
        // Neither using the given session nor failing to join may send a write to the invitation
        // routes.
        QCOMPARE(h.memberWrites(), 0);
        QTRY_VERIFY(visibleIn(page, u"meetGuestFailed"_s));
        QCOMPARE(textOf(page, u"meetGuestFailedText"_s), u"Couldn’t connect. Please try again."_s);

        // Has to be cleared before the click, or the room made for the second attempt would fail
        // in the same way.
        h.rooms->prepare = {};
        clickIn(page, u"meetGuestTryAgain"_s);
        QTRY_COMPARE(h.count("POST", kInvites + u"/by-code/{code}/host"_s), 1);
        // The count above accepts any code in the path, so the real path is compared to prove that
        // this link's code was used.
        QCOMPARE(h.member->server.lastRequest("POST", kInvites + u"/by-code/{code}/host"_s).path,
                 kInvites + u"/by-code/"_s + call.linkCode + u"/host"_s);
        QTRY_VERIFY(page->media() && page->media()->micOn());
        QVERIFY(!page->failed());
        // The retry makes a second room and does not reuse the failed one. Its token differs from
        // the preset one, which shows that the server's session replaced it.
        QCOMPARE(h.rooms->rooms.size(), 2);
        QVERIFY(h.rooms->rooms.last()->token != u"preset-token"_s);
    }

    // A session without the media server's address is no session: the start failure, whose "Try
    // again" asks for a new instant session.
    void aSessionWithoutAddressFailsToStart()
    {
        HostCallHarness h;
        // The reply has an id and a token but no url. The page must stop before it makes a room,
        // which is why both media() and the list of rooms are expected to be empty.
        h.member->server.route("POST", kInvites + u"/host-session"_s, [](const RecordedRequest&) {
            return TestResponse::json(QJsonObject{{u"inviteId"_s, u"inv-9"_s}, {u"hostToken"_s, u"ht"_s}});
        });
        QPointer<MeetGuestScreen> page = h.host();
        QTRY_VERIFY(page->failed());
        QCOMPARE(*page->failureText(),
                 u"Couldn’t start the call. Please check your connection and try again."_s);
        QVERIFY(!page->media());
        QVERIFY(h.rooms->rooms.isEmpty());
        clickIn(page, u"meetGuestTryAgain"_s);
        // The replaced route stays in place, so the second attempt fails as well, and the page
        // must still be able to close from its failure view.
        QTRY_COMPARE(h.count("POST", kInvites + u"/host-session"_s), 2);
        QTRY_VERIFY(page->failed());
        clickIn(page, u"meetGuestFailedCloseButton"_s);
        QTRY_VERIFY(!page);
    }

    // The room still joining when the watchdog gives up: the failure stays when it comes through late,
    // and the room is left without the microphone ever opening.
    void aLateConnectionLeavesTheRoom()
    {
        HostCallHarness h;
        h.rooms->prepare = [](FakeMediaRoom& room) { room.holdJoin = true; };
        QPointer<MeetGuestScreen> page = h.host();
        QTRY_VERIFY(h.room());
        QTRY_VERIFY(visibleIn(page, u"meetGuestConnecting"_s));
        // Stops one second short of the limit and then steps over it, which pins the watchdog to
        // its constant: failing too early or too late both break the test.
        h.clock.advance(MeetGuestScreen::kConnectWatchdog - 1s);
        QTest::qWait(20);
        QVERIFY(!page->failed());
        h.clock.advance(1s);
        QTRY_VERIFY(page->failed());
        QCOMPARE(*page->failureText(), u"Couldn’t connect. Please try again."_s);
        // Lets the held join succeed after the page has given up. A page that handled it as a
        // normal join would open the microphone and the sheet, which the checks below rule out.
        h.room()->holdJoin = false;
        QTRY_COMPARE(h.room()->disconnects, 1);
        QVERIFY(page->failed());
        QVERIFY(h.room()->microphoneCalls.isEmpty());
        QTest::qWait(30);
        QVERIFY(!h.sheet());
    }

    // A refused microphone shows the blocked view at once, with "Try again".
    void aRefusedMicrophoneShowsTheBlockedView()
    {
        HostCallHarness h;
        h.permissions->answer = PermissionStatus::PermanentlyDenied;
        // Uses host() because hostLive() would wait for a microphone that cannot open here.
        QPointer<MeetGuestScreen> page = h.host();
        QTRY_VERIFY(visibleIn(page, u"meetGuestMicBlocked"_s));
        auto* blocked = page->findChild<MicBlockedView*>();
        QVERIFY(blocked);
        QStringList labels;
        for (QPushButton* button : blocked->findChildren<QPushButton*>())
            labels << button->text();
        // The labels that were found are printed on failure, which shows at once whether another
        // button took the place of the expected one.
        QVERIFY2(labels.contains(u"Try again"_s), qPrintable(labels.join(u',')));
        QVERIFY(labels.contains(u"Close"_s));
        // The answer changes before the click because the retry asks for the permission again.
        h.permissions->answer = PermissionStatus::Granted;
        for (QPushButton* button : blocked->findChildren<QPushButton*>())
            if (button->text() == u"Try again"_s)
                button->click();
        QTRY_VERIFY(page->media() && page->media()->micOn());
        // Two sessions in all: trying again restarts the call from its session request and does
        // not just ask for the microphone once more.
        QCOMPARE(h.count("POST", kInvites + u"/host-session"_s), 2);
    }

    // Guests already waiting raise the count and the banner without a ring; a later knock rings for
    // six seconds; the sheet silences it and keeps new knocks quiet; a failed poll empties the lobby and
    // the guests still waiting ring again at the next good one; leaving stops the ring.
    void theLobbyAlertsTheHost()
    {
        HostCallHarness h;
        const GuestCall call = h.calls.add(lobbyCall({{.id = u"t1"_s, .name = u"Layla Mansour"_s}}));
        QPointer<MeetGuestScreen> page = h.hostLive({.scheduledInviteId = call.inviteId});
        QTRY_COMPARE(page->pendingCount(), 1);
        QVERIFY(visibleIn(page, u"meetGuestBanner"_s));
        QCOMPARE(textOf(page, u"meetGuestBannerText"_s), u"1 guest is waiting to join"_s);
        QCOMPARE(page->findChild<QToolButton*>(u"meetGuestInvite"_s)->text(), u"Admit"_s);
        QCOMPARE(page->badgeText(), u"1"_s);
        // A second poll returns the same guest, who must not be taken for a new arrival.
        h.passLobby(MeetGuestScreen::kLobbyPoll);
        QVERIFY(!h.ringing());
        // ringing() would also be false after a ring that had already ended, so the play count is
        // what proves that none began.
        QCOMPARE(h.player->count(kRingbackPlay), 0);

        h.calls.knock(call.inviteId, u"Omar Khalil"_s);
        // A knock changes just the server's lobby; the page learns of it at the next poll, so time
        // has to pass first.
        h.passLobby(MeetGuestScreen::kLobbyPoll);
        QTRY_COMPARE(page->pendingCount(), 2);
        QVERIFY(h.ringing());
        QCOMPARE(h.player->count(kRingbackPlay), 1);
        QCOMPARE(textOf(page, u"meetGuestBannerText"_s), u"2 guests are waiting to join"_s);
        QCOMPARE(page->badgeText(), u"2"_s);
        // Checked one second before the end and again at the end. Both guests are still in the
        // lobby then, so it is the time limit that stops the ring and not an empty lobby.
        h.passLobby(MeetGuestScreen::kRingFor - 1s);
        QVERIFY(h.ringing());
        h.passLobby(1s);
        QTRY_VERIFY(!h.ringing());

        // A knock rings; opening the sheet from the banner silences it, and knocks while it is open
        // stay quiet.
        h.calls.knock(call.inviteId, u"Noor Saleh"_s);
        h.passLobby(MeetGuestScreen::kLobbyPoll);
        QTRY_VERIFY(h.ringing());
        clickIn(page, u"meetGuestBanner"_s);
        QTRY_VERIFY(page->sheetOpen());
        QVERIFY(!h.ringing());
        h.calls.knock(call.inviteId, u"Sami Darwish"_s);
        h.passLobby(MeetGuestScreen::kLobbyPoll);
        // Four are waiting: the one from the start and three knocks. The count keeps rising while
        // the sheet is open; just the sound is held back.
        QTRY_COMPARE(page->pendingCount(), 4);
        QVERIFY(!h.ringing());
        h.closeSheet();

        // A failed poll: nobody waits, as far as the page knows.
        h.member->server.setFault("GET", kInvites + u"/{id}/guests"_s, RouteFault::withStatus(500).times(1));
        h.passLobby(MeetGuestScreen::kLobbyPoll);
        QTRY_COMPARE(page->pendingCount(), 0);
        QVERIFY(!visibleIn(page, u"meetGuestBanner"_s));
        QCOMPARE(page->findChild<QToolButton*>(u"meetGuestInvite"_s)->text(), u"Invite"_s);
        QCOMPARE(page->badgeText(), QString());
        h.passLobby(MeetGuestScreen::kLobbyPoll);
        QTRY_COMPARE(page->pendingCount(), 4);
        // The failed poll also cleared the guests the page knew, so all four count as new when the
        // list returns, and that starts the ring.
        QVERIFY(h.ringing());

        page->leave();
        // Checked without a wait: the ring has to stop inside leave() and not later, when the page
        // is deleted.
        QVERIFY(!h.ringing());
        QTRY_VERIFY(!page);
        // Taken after the page is gone and compared two poll periods later, so a poll timer that
        // outlived the page would show up as extra requests.
        const int pulls = h.count("GET", kInvites + u"/{id}/guests"_s);
        h.passLobby(MeetGuestScreen::kLobbyPoll * 2);
        QCOMPARE(h.count("GET", kInvites + u"/{id}/guests"_s), pulls);
    }

    // The ring stops when nobody waits any more, and when the page goes.
    void theRingStopsWhenTheLobbyEmptiesOrThePageGoes()
    {
        HostCallHarness h;
        const GuestCall call = h.calls.add(lobbyCall());
        QPointer<MeetGuestScreen> page = h.hostLive({.scheduledInviteId = call.inviteId});
        const std::optional<GuestCallTicket> ticket = h.calls.knock(call.inviteId, u"Layla Mansour"_s);
        h.passLobby(MeetGuestScreen::kLobbyPoll);
        QTRY_VERIFY(h.ringing());
        h.member->server.setFault("GET", kInvites + u"/{id}/guests"_s, RouteFault::withStatus(404).times(1));
        h.passLobby(MeetGuestScreen::kLobbyPoll);
        QTRY_VERIFY(!h.ringing());
        h.passLobby(MeetGuestScreen::kLobbyPoll);
        // The ring has to be running again here, or the check after the pop would pass without
        // testing anything.
        QTRY_VERIFY(h.ringing());
        // Closed by the navigator rather than by its own buttons.
        h.view->pop();
        QTRY_VERIFY(!page);
        QVERIFY(!h.ringing());
    }

    // People in the room: two make a grid of two columns and the microphone is published again once;
    // five make three columns; a shared screen takes the stage.
    void theStageFollowsTheRoom()
    {
        HostCallHarness h;
        QPointer<MeetGuestScreen> page = h.hostLive();
        const auto layla = h.join(u"guest_t1"_s, u"Layla Mansour"_s);
        QTRY_COMPARE(page->gridColumns(), 2);
        QCOMPARE(page->stage(), MeetGuestScreen::Stage::grid);
        QTRY_COMPARE(textOf(page, u"meetGuestLine"_s), u"2 on the call"_s);
        // The first true comes from going live; false and true are the republishing when the first
        // guest joins.
        QTRY_COMPARE(h.room()->microphoneCalls, QList<bool>({true, false, true}));
        QStringList names;
        // The plus sign marks tiles shown as external, so one comparison covers the names, their
        // order and the mark: the host has none, the guest has one.
        for (GuestPersonTile* tile : page->findChildren<GuestPersonTile*>())
            names << tile->nameText() + (tile->showsExternal() ? u"+"_s : QString());
        QCOMPARE(names, QStringList({u"Amira Haddad (You)"_s, u"Layla Mansour+"_s}));
        h.join(u"omar@northwind.example"_s, u"Omar Khalil"_s);
        // This guest has no name but must still count as a person: the host, the first guest and
        // these three make five, which gives three columns.
        h.join(u"guest_t2"_s, QString());
        h.join(u"guest_t3"_s, u"Noor Saleh"_s);
        QTRY_COMPARE(page->gridColumns(), 3);
        QCOMPARE(textOf(page, u"meetGuestLine"_s), u"5 on the call"_s);
        // Still three entries: the later arrivals did not make the microphone publish again.
        QCOMPARE(h.room()->microphoneCalls.size(), 3);
        h.shareScreen(u"guest_t1"_s);
        QTRY_COMPARE(page->stage(), MeetGuestScreen::Stage::presentation);
        // Zero stands for no grid, since the shared screen has replaced it.
        QCOMPARE(page->gridColumns(), 0);
    }

    // A guest asks to share: one dialog (a second request meanwhile gets nothing); Allow answers her.
    void aGuestsShareRequestIsAnswered()
    {
        HostCallHarness h;
        QPointer<MeetGuestScreen> page = h.hostLive();
        const auto layla = h.join(u"guest_1"_s, u"Layla Mansour"_s);
        // The spaces around the name are there on purpose: the dialog text below expects them
        // trimmed.
        h.shareSignal(layla, {{u"t"_s, u"req"_s}, {u"name"_s, u"  Layla Mansour "_s}});
        ChoiceDialog* dialog = nullptr;
        // The assignment sits inside the macro so that the search is repeated on each try and
        // dialog holds the result once it succeeds.
        QTRY_VERIFY((dialog = h.window->findChild<ChoiceDialog*>(u"shareRequestDialog"_s)));
        QCOMPARE(dialog->title(), u"Screen share request"_s);
        QCOMPARE(dialog->text(), u"Layla Mansour wants to share their screen. Allow?"_s);
        h.shareSignal(layla, {{u"t"_s, u"req"_s}});
        // "ok" is the host's answer to a guest. Coming from a guest it must neither open a dialog
        // nor count as consent.
        h.shareSignal(layla, {{u"t"_s, u"ok"_s}});
        QTest::qWait(30);
        QCOMPARE(h.window->findChildren<ChoiceDialog*>().size(), 1);
        // The buttons are told apart by position: the second one sends "ok", and the first one,
        // clicked further down, sends "no".
        dialog->buttons().at(1)->click();
        QTRY_COMPARE(h.shareSent().size(), 1);
        QCOMPARE(h.shareSent().first(), QJsonObject({{u"t"_s, u"ok"_s}, {u"id"_s, u"guest_1"_s}}));
        QTest::qWait(30);
        // Still one answer after a pause: the request that arrived while the dialog was open was
        // dropped and not queued.
        QCOMPARE(h.shareSent().size(), 1);

        // Unnamed, declined.
        h.shareSignal(layla, {{u"t"_s, u"req"_s}});
        QTRY_VERIFY((dialog = h.window->findChild<ChoiceDialog*>(u"shareRequestDialog"_s)));
        // The participant does have a name in the room, yet the text falls back to "The guest",
        // because the name is taken from the message and this one carries none.
        QCOMPARE(dialog->text(), u"The guest wants to share their screen. Allow?"_s);
        dialog->buttons().at(0)->click();
        QTRY_COMPARE(h.shareSent().size(), 2);
        QCOMPARE(h.shareSent().last(), QJsonObject({{u"t"_s, u"no"_s}, {u"id"_s, u"guest_1"_s}}));
    }

    // Muting from the roster tells the server and the participant.
    void muteReachesServerAndRoom()
    {
        HostCallHarness h;
        const GuestCall call = h.calls.add(lobbyCall());
        QPointer<MeetGuestScreen> page = h.hostLive({.scheduledInviteId = call.inviteId});
        h.join(u"guest_1"_s, u"Layla Mansour"_s);
        page->muteParticipant(u"guest_1"_s);
        // The mute goes two ways, to the server's list and to the room's share topic. They finish
        // independently, so each has its own wait.
        QTRY_COMPARE(h.calls.call(call.inviteId)->muted, QStringList({u"guest_1"_s}));
        QTRY_COMPARE(h.shareSent().size(), 1);
        QCOMPARE(h.shareSent().first(), QJsonObject({{u"t"_s, u"mute"_s}, {u"id"_s, u"guest_1"_s}}));
    }

    // Chat lines: two at once make one thread and two external lines under the guest's name; the
    // host's own line is sent as hers; a failed creation keeps the lines for the next one.
    void chatLinesAreKeptInOneThread()
    {
        HostCallHarness h;
        // Set before the page opens, so that the first attempt to create a thread meets the fault
        // and the second one succeeds.
        h.member->server.setFault("POST", u"/api/messaging/CallThread"_s,
                                  RouteFault::withStatus(500).times(1));
        QPointer<MeetGuestScreen> page = h.hostLive({.title = u"Board prep"_s});
        const auto layla = h.join(u"guest_1"_s, u"Layla Mansour"_s);
        h.chatLine(layla, u"Hello"_s);
        QTRY_COMPARE(h.count("POST", u"/api/messaging/CallThread"_s), 1);
        QTest::qWait(30);
        QVERIFY(!page->chatThreadId());
        // Without a thread there is nowhere to append the line, so it has to be held back and not
        // sent with an empty thread id.
        QCOMPARE(h.count("POST", u"/api/messaging/AppendExternal"_s), 0);

        h.chatLine(layla, u"Can you hear me?"_s);
        // Sent without a wait after the line before, so both arrive while no thread exists yet.
        // They must share one creation and not start one each.
        h.chatLine(layla, u"I am here"_s);
        QTRY_COMPARE(h.count("POST", u"/api/messaging/AppendExternal"_s), 3);
        // Two requests in all, the failed one and the one that worked. The three appended lines
        // are the kept one and these two, and the list below shows that their order held.
        QCOMPARE(h.count("POST", u"/api/messaging/CallThread"_s), 2);
        QCOMPARE(*page->chatThreadId(), u"th-1"_s);
        QCOMPARE(h.member->server.lastRequest("POST", u"/api/messaging/CallThread"_s)
                     .json()[u"title"_s]
                     .toString(),
                 u"Board prep"_s);
        QStringList lines;
        for (const RecordedRequest& r : h.member->server.requests("POST", u"/api/messaging/AppendExternal"_s))
            lines << r.json()[u"senderName"_s].toString() + u": "_s + r.json()[u"text"_s].toString() +
                         u" @"_s + r.json()[u"threadId"_s].toString();
        QCOMPARE(lines,
                 QStringList({u"Layla Mansour: Hello @th-1"_s, u"Layla Mansour: Can you hear me? @th-1"_s,
                              u"Layla Mansour: I am here @th-1"_s}));

        // The host's own line takes a different route from the guest's: Send under her own
        // account, not AppendExternal with a sender name. It reuses the thread, so the count of
        // creations stays at two.
        spawn(page->media()->sendChat(u"Welcome"_s));
        QTRY_COMPARE(h.count("POST", u"/api/messaging/Send"_s), 1);
        const QJsonObject sent =
            h.member->server.lastRequest("POST", u"/api/messaging/Send"_s).json().toObject();
        QCOMPARE(sent[u"threadId"_s].toString(), u"th-1"_s);
        QCOMPARE(sent[u"messageText"_s].toString(), u"Welcome"_s);
        QCOMPARE(h.count("POST", u"/api/messaging/CallThread"_s), 2);

        // The badge counts unread lines, and reads 0 while the panel is open.
        auto* badge = page->findChild<CallChatBadge*>();
        QTRY_VERIFY(badge->count() > 0);
        clickIn(page, u"meetGuestChat"_s);
        QVERIFY(page->chatOpen());
        QCOMPARE(badge->count(), 0);
        // Arrives with the panel open, so it must count as read at once.
        h.chatLine(layla, u"One more"_s);
        QTest::qWait(30);
        QCOMPARE(badge->count(), 0);
    }

    // A session without a screen token: the message, and no picker.
    void anEmptyScreenTokenSaysSo()
    {
        HostCallHarness h;
        // The reply is complete enough to join the room but leaves out the screen token, so
        // hostLive() succeeds and the share button is the first thing to notice.
        h.member->server.route("POST", kInvites + u"/host-session"_s, [](const RecordedRequest&) {
            return TestResponse::json(QJsonObject{{u"inviteId"_s, u"inv-9"_s},
                                                  {u"roomName"_s, u"guest-room"_s},
                                                  {u"hostToken"_s, u"ht"_s},
                                                  {u"url"_s, u"ws://media.example"_s},
                                                  {u"lobbyEnabled"_s, false}});
        });
        QPointer<MeetGuestScreen> page = h.hostLive();
        clickIn(page, u"meetGuestShare"_s);
        QTRY_COMPARE(h.message(), u"Screen sharing needs the latest server update."_s);
        QTest::qWait(30);
        QVERIFY(!h.window->findChild<ScreenSourcePicker*>());
        // The session says lobbyEnabled is false, so the page has no reason to fetch the list of
        // waiting guests.
        QCOMPARE(h.count("GET", kInvites + u"/{id}/guests"_s), 0);
    }

    // Controls that need the room are disabled until it is joined; leave never is.
    void controlsWaitForTheRoom()
    {
        HostCallHarness h;
        // Holding the join keeps the page in its connecting state for as long as the checks need.
        h.rooms->prepare = [](FakeMediaRoom& room) { room.holdJoin = true; };
        QPointer<MeetGuestScreen> page = h.host();
        QTRY_VERIFY(visibleIn(page, u"meetGuestConnecting"_s));
        for (const QString& name : {u"meetGuestMic"_s, u"meetGuestDevices"_s, u"meetGuestCam"_s,
                                    u"meetGuestShare"_s, u"meetGuestChat"_s})
            QVERIFY2(!page->findChild<QAbstractButton*>(name)->isEnabled(), qPrintable(name));
        QVERIFY(page->findChild<QAbstractButton*>(u"meetGuestLeave"_s)->isEnabled());
        h.room()->holdJoin = false;
        QTRY_VERIFY(page->findChild<QAbstractButton*>(u"meetGuestMic"_s)->isEnabled());
        // Escape closes the page in the same way as its own buttons do.
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY(!page);
    }

    void screenshots_data() { addAppearanceRows(); }
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        const QString look = appearanceName(dark, arabic);
        // The wait lets layout and painting settle before the window is grabbed. The macros leave
        // just this lambda when they fail, so the later pictures are still attempted. Each picture
        // is also put through the accessibility check in its own appearance.
        const auto shoot = [&](QWidget* page, const QString& name) {
            QTest::qWait(60);
            QVERIFY(page->window()->grab().save(screenshotPath(u"meet_guest_"_s + name + u"_"_s + look)));
            QVERIFY2(expectAccessible(page->window()), qPrintable(name));
        };
        {
            // Each block has its own harness, destroyed at its closing brace, so one state's
            // faults and pages are gone before the next begins. The appearance is set before the
            // page is built.
            HostCallHarness h;
            setAppearance(dark, arabic);
            // A request without an answer holds the page in its starting state, which would
            // otherwise pass too quickly to be pictured.
            h.member->server.setFault("POST", kInvites + u"/host-session"_s, RouteFault::neverAnswer());
            QPointer<MeetGuestScreen> page = h.host();
            QTRY_VERIFY(visibleIn(page, u"meetGuestStarting"_s));
            shoot(page, u"starting"_s);
            QVERIFY(page->isRightToLeft() == arabic);
        }
        {
            HostCallHarness h;
            setAppearance(dark, arabic);
            h.member->server.setFault("POST", kInvites + u"/host-session"_s, RouteFault::withStatus(404));
            QPointer<MeetGuestScreen> page = h.host();
            QTRY_VERIFY(visibleIn(page, u"meetGuestFailed"_s));
            shoot(page, u"failed"_s);
        }
        {
            HostCallHarness h;
            setAppearance(dark, arabic);
            h.permissions->answer = PermissionStatus::PermanentlyDenied;
            QPointer<MeetGuestScreen> page = h.host();
            QTRY_VERIFY(visibleIn(page, u"meetGuestMicBlocked"_s));
            shoot(page, u"blocked"_s);
        }
        {
            HostCallHarness h;
            setAppearance(dark, arabic);
            const GuestCall call = h.calls.add(lobbyCall({{.id = u"t1"_s, .name = u"Layla Mansour"_s}}));
            QPointer<MeetGuestScreen> page = h.hostLive({.scheduledInviteId = call.inviteId});
            QTRY_COMPARE(page->stage(), MeetGuestScreen::Stage::waiting);
            QTRY_VERIFY(visibleIn(page, u"meetGuestBanner"_s));
            shoot(page, u"waiting_banner"_s);
            h.calls.knock(call.inviteId, u"Omar Khalil"_s);
            h.passLobby(MeetGuestScreen::kLobbyPoll);
            QTRY_COMPARE(page->pendingCount(), 2);
            shoot(page, u"banner_two"_s);
        }
        {
            HostCallHarness h;
            setAppearance(dark, arabic);
            QPointer<MeetGuestScreen> page = h.hostLive({.title = u"Audit prep"_s});
            QTRY_COMPARE(page->stage(), MeetGuestScreen::Stage::waiting);
            shoot(page, u"waiting"_s);
            h.join(u"guest_t1"_s, u"Layla Mansour"_s, true);
            QTRY_COMPARE(page->gridColumns(), 2);
            shoot(page, u"grid_two"_s);
            h.join(u"omar@northwind.example"_s, u"Omar Khalil"_s);
            h.join(u"guest_t2"_s, QString());
            // An Arabic name is shown in the left-to-right looks as well, and Latin names in the
            // right-to-left ones, so the pictures cover mixed directions.
            h.join(u"guest_t3"_s, u"نور صالح"_s);
            QTRY_COMPARE(page->gridColumns(), 3);
            shoot(page, u"grid_five"_s);
            h.shareScreen(u"guest_t1"_s);
            QTRY_COMPARE(page->stage(), MeetGuestScreen::Stage::presentation);
            shoot(page, u"presentation"_s);
        }
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included here, after the class.
QTEST_MAIN(MeetGuestScreenTest)
#include "tst_meet_guest_screen.moc"
