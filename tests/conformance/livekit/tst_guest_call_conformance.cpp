// Guest calls with the real media rooms and WebRTC engine, in the scripted media server's room: the guest's
// call page with the host as a LiveKit client SDK, and the host's page with the SDK as the admitted guest.
// The organisation's side is the test server's stateful guest calls.
#include "audio_measure.h"
#include "calls_harness.h"
#include "core/network/http/http_client.h"
#include "core/platform/media_rooms.h"
#include "core/platform/platform_registry.h"
#include "core/platform/web_rtc.h"
#include "core/util/async.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "features/auth/sign_in_screens/sign_in_harness.h"
#include "features/auth/ui/login_screen.h"
#include "features/calling/ui/meet_guest_screen.h"
#include "features/guest/guest_call_repository.h"
#include "features/guest/guest_host_repository.h"
#include "features/guest/ui/guest_call_screen.h"
#include "features/guest/ui/guest_join_screen.h"
#include "features/guest/ui/invite_sheet.h"
#include "features/media/live_media_controller.h"
#include "features/media/room_data_messages.h"
#include "features/media/ui/mic_blocked_view.h"
#include "livekit_room.h"
#include "org_server/guest_calls.h"
#include "scripted_livekit_server.h"
#include "support/call_chat_routes.h"
#include "support/host_call_pages.h"
#include "support/screenshots.h"
#include "task_wait.h"
#include "tone_engine.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

constexpr double kGuestCallOurTone = 440.0;
constexpr double kGuestCallTheirTone = 660.0;

// The real engine whose microphone cannot be opened, as on a machine without a capture device.
class NoCaptureEngine : public testing::ToneEngine {
public:
    QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(AudioCaptureConstraints) override
    {
        throw std::runtime_error("no capture device");
        co_return std::shared_ptr<MediaStream>();
    }
};

// The platform's real media rooms over `engine`, registered for the life of the rig; our microphone plays
// 440 Hz and what we play out is tapped.
struct GuestCallMediaPlatform {
    std::shared_ptr<testing::ToneEngine> engine;
    std::shared_ptr<PlayoutTap> ears;

    explicit GuestCallMediaPlatform(std::shared_ptr<testing::ToneEngine> e) : engine(std::move(e))
    {
        PlatformRegistry& registry = PlatformRegistry::instance();
        registry.add(QString::fromLatin1(WebRtc::kPluginName), engine);
        registry.add(QString::fromLatin1(MediaRooms::kPluginName),
                     std::make_shared<LiveKitRooms>(engine, ReconnectPolicy{}));
        ears = engine->tapPlayout();
    }
    ~GuestCallMediaPlatform()
    {
        PlatformRegistry& registry = PlatformRegistry::instance();
        registry.add(QString::fromLatin1(MediaRooms::kPluginName), nullptr);
        registry.add(QString::fromLatin1(WebRtc::kPluginName), nullptr);
    }
};

// A picture of the window the page is in, under the build folder's screenshots.
void shootGuestCall(QWidget* page, const QString& name)
{
    QTest::qWait(100);
    QVERIFY(page &&
            page->window()->grab().save(testing::screenshotPath(u"guest_call_conformance_"_s + name)));
}

// An SDK peer in the room the token admits to, playing `toneHz`.
std::unique_ptr<NodePeer> sdkPeer(const QString& url, const QString& token, double toneHz)
{
    const QJsonObject options{{u"greet"_s, false}, {u"toneHz"_s, toneHz}};
    return std::make_unique<NodePeer>(
        testing::kPeers, testing::kSdkScript,
        QStringList{url, token, QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))});
}

// A user packet from an SDK peer on one of the call's topics.
void sendFrom(NodePeer& peer, const char* topic, const QByteArray& payload)
{
    peer.send({{u"cmd"_s, u"send"_s},
               {u"topic"_s, QString::fromLatin1(topic)},
               {u"payload"_s, QString::fromUtf8(payload)},
               {u"reliable"_s, true}});
}

// Whether the peer received a packet on `topic` whose text contains `part`.
bool received(const NodePeer& peer, const char* topic, const QString& part, int timeoutMs = 20000)
{
    return QTest::qWaitFor(
        [&] {
            for (const QJsonObject& e : peer.events(u"data"_s)) {
                if (e.value("topic"_L1).toString() == QLatin1StringView(topic) &&
                    e.value("payload"_L1).toString().contains(part))
                    return true;
            }
            return false;
        },
        timeoutMs);
}

// What one participant asked of the server, by the request's case.
int requestsOf(const testing::ScriptedServer& server, const QString& identity, const QString& messageCase)
{
    return int(server
                   .where(u"request"_s,
                          [&](const QJsonObject& e) {
                              return e.value("identity"_L1).toString() == identity &&
                                     e.value("case"_L1).toString() == messageCase;
                          })
                   .size());
}

// Karim on the sign-in page of a client without an account: the test organisation's guest calls, whose
// admitted guests get tokens for the scripted server's room, and one call running there with its lobby.
struct GuestSide {
    testing::ScriptedServer server{QJsonObject{{u"toneHz"_s, 0}}};
    GuestCallMediaPlatform media;
    testing::SignInHarness h;
    testing::GuestCalls calls{h.server, {.memberAuth = TestOrgServer::Auth::None}};
    testing::GuestCall call;
    BottomMessageHost* messages = nullptr;
    std::unique_ptr<NodePeer> host;

    explicit GuestSide(std::shared_ptr<testing::ToneEngine> engine = std::make_shared<testing::ToneEngine>())
        : media(std::move(engine))
    {
        testing::setAppearance();
        messages = new BottomMessageHost(h.window.get(), &h.clock);
        rootScaffoldMessengerKey.attach(messages);
    }
    ~GuestSide()
    {
        rootScaffoldMessengerKey.attach(nullptr);
        while (h.view->canPop())
            h.view->pop();
        // The guest calls go before the server: requests still on their way are cut off.
        h.server.setFault("POST", u"/api/guest/join"_s, RouteFault::dropConnection());
        h.server.setFault("GET", u"/api/guest/ticket/{id}"_s, RouteFault::dropConnection());
        QTest::qWait(50);
        host.reset();
    }

    bool start()
    {
        if (!server.start())
            return false;
        calls.setMediaServer(server.url(), testing::kApiKey, testing::kApiSecret, u"board"_s);
        call = calls.add({.pin = u"246810"_s,
                          .hostName = u"Amira Haddad"_s,
                          .hostIdentity = u"amira@northwind.example"_s,
                          .title = u"Audit prep"_s,
                          .startedUtc = QDateTime::currentDateTimeUtc()});
        return true;
    }

    // Karim joins with the PIN from the sign-in page, waits in the lobby and is let in by the host:
    // the call page takes the join page's place.
    QPointer<GuestCallScreen> joinByPin()
    {
        auto* login = qobject_cast<LoginScreen*>(h.view->routePage());
        if (!login)
            return nullptr;
        QTest::mouseClick(login->joinCallButton(), Qt::LeftButton);
        auto* join = qobject_cast<GuestJoinScreen*>(h.view->top());
        if (!join)
            return nullptr;
        join->nameField()->setText(u"Karim Nasser"_s);
        join->codeField()->setText(call.pin);
        QTest::mouseClick(join->joinButton(), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return join->phase() == GuestJoinScreen::Phase::lobby; }, 10000))
            return nullptr;
        HttpClientOptions options;
        options.baseUrl = h.server.baseUrl();
        GuestHostRepository hosting(HttpClient::create(options));
        testing::waitTask(hosting.decide(call.inviteId, ticketId(), true));
        h.clock.advance(GuestJoinScreen::kPollInterval);
        (void)QTest::qWaitFor([&] { return qobject_cast<GuestCallScreen*>(h.view->top()) != nullptr; },
                              10000);
        return qobject_cast<GuestCallScreen*>(h.view->top());
    }

    // The call page opened as an admission opens it, with a token of the scripted server's room.
    QPointer<GuestCallScreen> open()
    {
        const testing::GuestCallTicket ticket = *calls.knock(call.inviteId, u"Karim Nasser"_s);
        const testing::LiveKitGrant grant{testing::kApiKey, testing::kApiSecret, u"guest_"_s + ticket.id,
                                          ticket.name, u"board"_s};
        auto* page = new GuestCallScreen(*h.scope, {.url = server.url(),
                                                    .token = testing::mintLiveKitToken(grant),
                                                    .roomName = u"board"_s,
                                                    .displayName = ticket.name,
                                                    .ticketId = ticket.id});
        h.view->push(page);
        return page;
    }

    QString ticketId() const { return calls.call(call.inviteId)->tickets.last().id; }
    QString identity() const { return u"guest_"_s + ticketId(); }

    // Amira, the host, joins the room as an SDK peer playing 660 Hz.
    bool hostJoins()
    {
        const testing::LiveKitGrant grant{testing::kApiKey, testing::kApiSecret, call.hostIdentity,
                                          call.hostName, u"board"_s};
        host = sdkPeer(server.url(), testing::mintLiveKitToken(grant), kGuestCallTheirTone);
        return host->waitFor(u"connected"_s, 1, 30000);
    }

    QByteArray transcript() const { return server.transcript().right(6000); }
};

QString guestStatus(GuestCallScreen* page)
{
    return page ? page->statusText() : QString();
}

// Amira hosting a guest call on her client: the test organisation's guest calls, whose sessions and
// admitted guests get tokens for the scripted server's room, the chat routes that keep the call's lines,
// and a message bar.
struct HostSide : testing::CallsHarness {
    testing::ScriptedServer server{QJsonObject{{u"toneHz"_s, 0}}};
    GuestCallMediaPlatform media{std::make_shared<testing::ToneEngine>()};
    testing::GuestCalls calls{
        member->server, {.memberAuth = TestOrgServer::Auth::None, .member = [](const RecordedRequest&) {
                             return testing::GuestCallMember{u"amira@northwind.example"_s, u"Amira Haddad"_s};
                         }}};
    testing::CallChatRoutes chat{member->server};
    BottomMessageHost* messages = nullptr;
    std::unique_ptr<NodePeer> guest;
    QString guestIdentity;

    HostSide()
    {
        testing::setAppearance();
        messages = new BottomMessageHost(window.get(), &clock);
        rootScaffoldMessengerKey.attach(messages);
    }
    ~HostSide()
    {
        testing::closeHostCallPages(window.get(), view, member->server);
        QTest::qWait(30);
        guest.reset();
    }

    bool start()
    {
        if (!server.start())
            return false;
        calls.setMediaServer(server.url(), testing::kApiKey, testing::kApiSecret, u"board"_s);
        return true;
    }

    // The page of an instant session, in the room with the microphone on, its invitation sheet closed.
    QPointer<MeetGuestScreen> host()
    {
        QPointer<MeetGuestScreen> page = new MeetGuestScreen(scope(), {.title = u"Audit prep"_s});
        view->push(page);
        if (!QTest::qWaitFor([&] { return page && page->media() && page->media()->micOn(); }, 60000))
            return page;
        (void)QTest::qWaitFor([&] { return window->findChild<InviteSheet*>() != nullptr; }, 10000);
        if (InviteSheet* sheet = window->findChild<InviteSheet*>())
            KitModalSheet::of(sheet)->dismiss();
        (void)QTest::qWaitFor([&] { return page && !page->sheetOpen(); }, 10000);
        return page;
    }

    // Layla knocks with the call's PIN, the host lets her in, and she joins with the token her ticket
    // then carries, playing 660 Hz.
    bool guestJoins(const QString& inviteId)
    {
        const testing::GuestCall* call = calls.call(inviteId);
        if (!call)
            return false;
        GuestCallRepository guestSide(member->server.baseUrl().toString());
        const std::optional<GuestTicket> knocked =
            testing::waitTask(guestSide.join(call->pin, u"Layla Mansour"_s));
        if (!knocked)
            return false;
        HttpClientOptions options;
        options.baseUrl = member->server.baseUrl();
        GuestHostRepository hosting(HttpClient::create(options));
        testing::waitTask(hosting.decide(inviteId, knocked->ticketId, true));
        const std::optional<GuestTicket> ticket = testing::waitTask(guestSide.poll(knocked->ticketId));
        if (!ticket || !ticket->admitted() || !ticket->url)
            return false;
        guestIdentity = u"guest_"_s + ticket->ticketId;
        guest = sdkPeer(*ticket->url, *ticket->token, kGuestCallTheirTone);
        return guest->waitFor(u"connected"_s, 1, 30000);
    }

    int count(const QByteArray& method, const QString& path) const
    {
        return int(member->server.requests(method, path).size());
    }
    QByteArray transcript() const { return server.transcript().right(6000); }
};

} // namespace

class GuestCallConformanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup() { testing::resetCallTest(); }
    void aGuestMeetsTheHostUntilTheRoomEnds();
    void hangingUpTwiceLeavesOnce();
    void aMicrophoneThatCannotOpenIsBlockedAtOnce();
    void theHostMeetsAnAdmittedGuest();
};

void GuestCallConformanceTest::initTestCase()
{
    QString problem;
    if (NodePeer::modulesDir(testing::kPeers, u"@livekit/rtc-node"_s, &problem).isEmpty())
        QFAIL(qPrintable(problem));
}

// Karim joins by PIN and is let in: alone he waits in one column; the host joins and they are two, his
// microphone published again once, each hearing the other; the host mutes him and he is told; the room
// ends and he is thanked.
void GuestCallConformanceTest::aGuestMeetsTheHostUntilTheRoomEnds()
{
    GuestSide rig;
    QVERIFY2(rig.start(), rig.transcript());
    QPointer<GuestCallScreen> page = rig.joinByPin();
    QVERIFY(page);
    const QString me = rig.identity();
    QCOMPARE(page->params().displayName, u"Karim Nasser"_s);
    QVERIFY2(testing::reportsTone(rig.server, me, {}, kGuestCallOurTone, 60000), rig.transcript());
    QTRY_COMPARE_WITH_TIMEOUT(guestStatus(page), u"Connected — waiting for others"_s, 20000);
    QTRY_COMPARE(page->gridColumns(), 1);
    shootGuestCall(page, u"alone"_s);
    QCOMPARE(requestsOf(rig.server, me, u"addTrack"_s), 1);
    QCOMPARE(requestsOf(rig.server, me, u"mute"_s), 0);
    for (const RecordedRequest& r : rig.h.server.requests())
        QVERIFY2(r.header("Authorization").isEmpty(), qPrintable(r.path));

    QVERIFY2(rig.hostJoins(), rig.host->transcript().right(3000).constData());
    QTRY_COMPARE_WITH_TIMEOUT(guestStatus(page), u"2 in the call"_s, 30000);
    QTRY_COMPARE(page->gridColumns(), 2);
    // The microphone is asserted again once: off and on, on its one track.
    QTRY_COMPARE_WITH_TIMEOUT(requestsOf(rig.server, me, u"mute"_s), 2, 30000);
    const double heard = testing::hearTone(*rig.media.ears, kGuestCallTheirTone, 30);
    QVERIFY2(std::abs(heard - kGuestCallTheirTone) <= 5.0, qPrintable(QString::number(heard)));
    QVERIFY2(testing::reportsTone(*rig.host, me, {}, kGuestCallOurTone, 30000),
             rig.host->transcript().right(3000).constData());
    shootGuestCall(page, u"two"_s);
    QCOMPARE(requestsOf(rig.server, me, u"mute"_s), 2);
    QCOMPARE(requestsOf(rig.server, me, u"addTrack"_s), 1);

    sendFrom(*rig.host, room_data::kShareTopic, room_data::mutePayload(me));
    QTRY_COMPARE_WITH_TIMEOUT(rig.messages->currentMessage(), u"You were muted by the host."_s, 20000);
    QVERIFY(!page->media()->micOn());

    rig.server.command(u"leave"_s, {{u"action"_s, u"DISCONNECT"_s}, {u"reason"_s, u"ROOM_DELETED"_s}});
    QTRY_VERIFY_WITH_TIMEOUT(page->ended(), 20000);
    QTRY_VERIFY(page->findChild<QWidget*>(u"guestCallThanks"_s) &&
                page->findChild<QWidget*>(u"guestCallThanks"_s)->isVisible());
    shootGuestCall(page, u"thanks"_s);
    testing::clickIn(page, u"guestCallThanksClose"_s);
    QTRY_VERIFY(!page);
}

// Hang-up pressed twice: one leave reaches the server, and the page closes.
void GuestCallConformanceTest::hangingUpTwiceLeavesOnce()
{
    GuestSide rig;
    QVERIFY2(rig.start(), rig.transcript());
    QPointer<GuestCallScreen> page = rig.open();
    const QString me = u"guest_"_s + page->params().ticketId;
    QVERIFY2(testing::reportsTone(rig.server, me, {}, kGuestCallOurTone, 60000), rig.transcript());
    QPointer<QAbstractButton> hangUp = page->findChild<QAbstractButton*>(u"guestCallHangUp"_s);
    QVERIFY(hangUp);
    hangUp->click();
    if (hangUp)
        hangUp->click();
    QTRY_VERIFY(!page);
    QTRY_VERIFY_WITH_TIMEOUT(
        !rig.server
             .where(u"closed"_s,
                    [&](const QJsonObject& e) { return e.value("identity"_L1).toString() == me; })
             .isEmpty(),
        20000);
    QCOMPARE(requestsOf(rig.server, me, u"leave"_s), 1);
}

// A microphone that cannot be opened shows the blocked view at once, before the room is asked.
void GuestCallConformanceTest::aMicrophoneThatCannotOpenIsBlockedAtOnce()
{
    GuestSide rig(std::make_shared<NoCaptureEngine>());
    QVERIFY2(rig.start(), rig.transcript());
    QPointer<GuestCallScreen> page = rig.open();
    QTRY_VERIFY_WITH_TIMEOUT(page->failed(), 10000);
    auto* blocked = page->findChild<MicBlockedView*>(u"guestCallMicBlocked"_s);
    QVERIFY(blocked && blocked->isVisible());
    QVERIFY(rig.server.events(u"joined"_s).isEmpty());
    shootGuestCall(page, u"blocked"_s);
}

// Amira hosts an instant call and lets Layla in: two on the call, each hearing the other; Layla's line
// is kept in the call's thread under her name and Amira's reaches her; Amira mutes her.
void GuestCallConformanceTest::theHostMeetsAnAdmittedGuest()
{
    HostSide rig;
    QVERIFY2(rig.start(), rig.transcript());
    QPointer<MeetGuestScreen> page = rig.host();
    QVERIFY2(page && page->media()->micOn(), rig.transcript());
    QVERIFY(page->session());
    const QString me = rig.calls.call(page->session()->invite.inviteId)->hostIdentity;
    QVERIFY2(testing::reportsTone(rig.server, me, {}, kGuestCallOurTone, 60000), rig.transcript());
    QCOMPARE(page->stage(), MeetGuestScreen::Stage::waiting);

    QVERIFY2(rig.guestJoins(page->session()->invite.inviteId), rig.transcript());
    QTRY_COMPARE_WITH_TIMEOUT(page->participantLine(), u"2 on the call"_s, 30000);
    QTRY_COMPARE(page->gridColumns(), 2);
    const double heard = testing::hearTone(*rig.media.ears, kGuestCallTheirTone, 30);
    QVERIFY2(std::abs(heard - kGuestCallTheirTone) <= 5.0, qPrintable(QString::number(heard)));
    QVERIFY2(testing::reportsTone(*rig.guest, me, {}, kGuestCallOurTone, 30000),
             rig.guest->transcript().right(3000).constData());
    QTRY_COMPARE_WITH_TIMEOUT(requestsOf(rig.server, me, u"mute"_s), 2, 30000);
    shootGuestCall(page, u"host_two"_s);

    sendFrom(*rig.guest, room_data::kChatTopic,
             room_data::chatPayload(u"Layla Mansour"_s, u"Hello from Gulf Advisory"_s));
    QTRY_COMPARE_WITH_TIMEOUT(rig.count("POST", u"/api/messaging/AppendExternal"_s), 1, 20000);
    const QJsonObject kept =
        rig.member->server.lastRequest("POST", u"/api/messaging/AppendExternal"_s).json().toObject();
    QCOMPARE(kept.value("senderName"_L1).toString(), u"Layla Mansour"_s);
    QCOMPARE(kept.value("text"_L1).toString(), u"Hello from Gulf Advisory"_s);
    QCOMPARE(kept.value("threadId"_L1).toString(), u"th-1"_s);
    QCOMPARE(rig.count("POST", u"/api/messaging/CallThread"_s), 1);

    spawn(page->media()->sendChat(u"Welcome, Layla"_s));
    QVERIFY2(received(*rig.guest, room_data::kChatTopic, u"Welcome, Layla"_s),
             rig.guest->transcript().right(3000).constData());
    QTRY_COMPARE(rig.count("POST", u"/api/messaging/Send"_s), 1);

    page->muteParticipant(rig.guestIdentity);
    QVERIFY2(received(*rig.guest, room_data::kShareTopic, rig.guestIdentity),
             rig.guest->transcript().right(3000).constData());
    QTRY_COMPARE(rig.count("POST", u"/api/call-invite/{id}/mute"_s), 1);

    testing::clickIn(page, u"meetGuestLeave"_s);
    QTRY_VERIFY(!page);
    QTRY_COMPARE_WITH_TIMEOUT(requestsOf(rig.server, me, u"leave"_s), 1, 20000);
}

} // namespace quorvel

QTEST_MAIN(quorvel::GuestCallConformanceTest)
#include "tst_guest_call_conformance.moc"
