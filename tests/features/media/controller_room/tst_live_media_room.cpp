/*
 * Drives a LiveMediaController over a real LiveKitRooms client and a ToneEngine against a local
 * media server, then judges it by its state, by what the server received and by the diagnostic
 * log. init() builds a new server, scripted peer and engine for each case, and _make() wires a
 * controller to them. Controller calls are coroutines, so the cases run them through waitTask();
 * effects that arrive later are polled with the QTRY macros. Each case ends with dispose(), and
 * cleanup() then takes the fixture down.
 */
#include "audio_measure.h"
#include "core/diag/diag_log.h"
#include "core/network/http/http_client.h"
#include "core/platform/preference_store.h"
#include "features/media/live_media_controller.h"
#include "features/media/video_meeting_repository.h"
#include "livekit_room.h"
#include "media_room_server/scripted_media.h"
#include "org_server/test_org_server.h"
#include "support/org_client.h"
#include "task_wait.h"
#include "tone_engine.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

const QString kToken = u"room-token"_s;

using testing::ToneEngine;

// All three parts must occur in the same line. The event is a plain substring, so "connected" also
// matches a "disconnected" line; the detail has to tell them apart.
bool logged(const QString& event, const QString& detail)
{
    for (const QString& line : DiagLog::instance().lines())
        if (line.contains("[media]"_L1) && line.contains(event) && line.contains(detail))
            return true;
    return false;
}

// Listens in 500 ms slices, two per second, and stops at the first one between 435 and 445 Hz.
// With seconds = 20 that is at most 40 slices, so the number is a limit and not a fixed wait.
bool hears440(PlayoutTap& tap, int seconds)
{
    for (int i = 0; i < seconds * 2; ++i)
        if (std::abs(testing::toneFrequency(testing::listen(tap, 500)) - 440.0) <= 5.0)
            return true;
    return false;
}

} // namespace

// The controller on the real media-room client and engine, against the test media server.
class LiveMediaRoomTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void talksAndExchangesDataMessages();
    void givingUpOnTheRoomFailsTheController();
    void joinsWithTheMeetingTokenOfTheOrganisation();

private:
    // Without a repository the controller gets its token from a built-in fetcher; with one, the
    // fetcher stays unset.
    std::unique_ptr<LiveMediaController> _make(ReconnectPolicy policy = {},
                                               std::shared_ptr<VideoMeetingRepository> repository = nullptr);

    // Lives as long as the test object, so the cases share one prefs.ini, unlike the members
    // below, which are rebuilt for each case.
    QTemporaryDir _dir;
    std::unique_ptr<testing::MediaRoomServer> _server;
    std::unique_ptr<testing::ScriptedMedia> _media;
    std::shared_ptr<ToneEngine> _engine;
};

void LiveMediaRoomTest::init()
{
    _server = std::make_unique<testing::MediaRoomServer>(kToken);
    _media = std::make_unique<testing::ScriptedMedia>(*_server);
    _engine = std::make_shared<ToneEngine>();
    // The log is one instance for the whole process; without this, logged() could match lines of
    // an earlier case.
    DiagLog::instance().clear();
}

void LiveMediaRoomTest::cleanup()
{
    // Keeps the event loop turning until nothing is running, while the server and media still
    // exist. The media was built on the server, so it goes first.
    QTRY_COMPARE(_media->running, 0);
    _media.reset();
    _server.reset();
    _engine.reset();
}

std::unique_ptr<LiveMediaController>
LiveMediaRoomTest::_make(ReconnectPolicy policy, std::shared_ptr<VideoMeetingRepository> repository)
{
    LiveMediaController::Options options;
    options.chatEnabled = true;
    const VideoTokenInfo token{_server->url(), kToken, u"board"_s, false};
    if (!repository) {
        options.tokenFetcher = [token]() -> QCoro::Task<std::optional<VideoTokenInfo>> {
            const std::optional<VideoTokenInfo> answer = token;
            co_return answer;
        };
    }
    LiveMediaController::Platform platform;
    // The reconnect policy goes to the rooms, not to the controller. Both share one engine.
    platform.rooms = std::make_shared<LiveKitRooms>(_engine, policy);
    platform.engine = _engine;
    platform.preferences = std::make_shared<PreferenceStore>(_dir.filePath(u"prefs.ini"_s));
    // This is the frequency hears440() looks for; change the two together.
    platform.syntheticMicrophone = SyntheticAudio{SyntheticAudio::Kind::Tone, 440.0, 0.5};
    platform.localAddresses = {u"127.0.0.1"_s};
    return std::make_unique<LiveMediaController>(u"m-9"_s, repository, std::move(options), platform);
}

void LiveMediaRoomTest::talksAndExchangesDataMessages()
{
    const auto controller = _make();
    const std::shared_ptr<PlayoutTap> serverEars = _media->engine->tapPlayout();
    // No connect() comes first: switching the microphone on from idle also joins the room.
    testing::waitTask(controller->toggleMic(), 60s);
    QCOMPARE(controller->state(), LiveMediaState::connected);
    QVERIFY(controller->micOn());
    QCOMPARE(controller->localIdentity(), std::optional<QString>(u"me"_s));
    QVERIFY(controller->localAudioTrackId());
    QVERIFY(hears440(*serverEars, 20));

    testing::waitTask(controller->toggleMic());
    QVERIFY(!controller->micOn());
    QTRY_COMPARE(_server->received(livekit::SignalRequest::kMute).size(), 1);

    // Up: a chat line on the reliable channel, with its topic and our identity.
    QTRY_VERIFY_WITH_TIMEOUT(_media->channel(u"_reliable"_s, _media->publisher.get()), 10000);
    // The server must already hold the publisher's reliable channel, hence the wait above.
    testing::waitTask(controller->sendChat(u"Hello board"_s));
    QTRY_COMPARE_WITH_TIMEOUT(_media->packets.size(), 1, 10000);
    const testing::Packet up = _media->packets.first();
    QCOMPARE(up.label, u"_reliable"_s);
    QCOMPARE(up.topic, u"quorvel-call-chat"_s);
    QCOMPARE(up.identity, u"me"_s);
    // Compared byte for byte, so key order and spacing count too.
    QCOMPARE(up.payload, R"({"t":"chat","name":"You","text":"Hello board"})"_ba);
    QVERIFY(controller->chatMessages().first().sent);

    // Down: the other side hangs up.
    testing::ScriptedMedia::sendPacket(*_media->channel(u"_reliable"_s, _media->publisher.get()), u"u-2"_s,
                                       u"quorvel-call-bye"_s, "bye", livekit::DataPacket::RELIABLE);
    QTRY_VERIFY_WITH_TIMEOUT(controller->peerHungUp(), 10000);

    testing::waitTask(controller->leave());
    QCOMPARE(controller->state(), LiveMediaState::idle);
    QTRY_COMPARE(_server->received(livekit::SignalRequest::kLeave).size(), 1);
    QCOMPARE(_server->received(livekit::SignalRequest::kLeave).first().leave().reason(),
             livekit::CLIENT_INITIATED);
    controller->dispose();
}

void LiveMediaRoomTest::givingUpOnTheRoomFailsTheController()
{
    ReconnectPolicy quick;
    // One entry per attempt: the first at once, the second after 100 ms. Two entries give the
    // "1/2" expected in the log below.
    quick.delays = {0ms, 100ms};
    quick.attemptTimeout = 3s;
    const auto controller = _make(quick);
    testing::waitTask(controller->connect(), 60s);
    QCOMPARE(controller->state(), LiveMediaState::connected);

    // The socket drops and the server no longer takes the token: the rejoin gives up.
    _server->setToken(u"another-token"_s);
    // The token is changed before the drop because the first attempt has no delay and could
    // otherwise still get in with the old one.
    _server->dropConnections();
    QTRY_VERIFY_WITH_TIMEOUT(controller->state() == LiveMediaState::failed, 30000);
    QVERIFY(!controller->reconnecting());
    QVERIFY(logged(u"reconnecting"_s, u"full rejoin"_s));
    QVERIFY(logged(u"reconnect-attempt"_s, u"1/2"_s));
    QVERIFY(logged(u"disconnected"_s, u"JOIN_FAILURE"_s));
    QVERIFY(!DiagLog::instance().lines().join(u'\n').contains(kToken));
    controller->dispose();
}

void LiveMediaRoomTest::joinsWithTheMeetingTokenOfTheOrganisation()
{
    // Declared before the controller, so it is destroyed after it.
    TestOrgServer organisation;
    organisation.routeJson("GET", u"/api/meetings/m-9/video/token"_s,
                           QJsonObject{{u"videoEnabled"_s, true},
                                       {u"url"_s, _server->url()},
                                       {u"token"_s, kToken},
                                       {u"roomName"_s, u"board-m-9"_s},
                                       {u"transcriptEnabled"_s, true}});
    const auto controller = _make({}, std::make_shared<VideoMeetingRepository>(
                                          testing::orgClient(organisation, {.statusRules = false})));
    // Must precede probe(), whose token request carries the day as a query value.
    controller->setSessionDayId(u"day-3"_s);
    // Fetches the token without joining, so the state stays idle; connect() then reuses that
    // answer.
    testing::waitTask(controller->probe());
    QCOMPARE(controller->state(), LiveMediaState::idle);
    QVERIFY(controller->videoAvailable());
    testing::waitTask(controller->connect(), 60s);
    QCOMPARE(controller->state(), LiveMediaState::connected);

    // One token request (the probe's), for the session day; the token reached the media server only in
    // its header, never in an address or a log line.
    const QList<RecordedRequest> asked = organisation.requests("GET", u"/api/meetings/m-9/video/token"_s);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().queryValue(u"sessionDayId"_s), u"day-3"_s);
    const RecordedRequest upgrade = _server->upgrades().first();
    QCOMPARE(upgrade.bearerToken(), kToken);
    QVERIFY(!QString::fromUtf8(upgrade.rawPath).contains(kToken));
    QVERIFY(!upgrade.query.toString().contains(kToken));
    QVERIFY(logged(u"connected"_s, u"room=board-m-9"_s));
    QVERIFY(logged(u"transcript"_s, u"server-side ON"_s));
    QVERIFY(!DiagLog::instance().lines().join(u'\n').contains(kToken));
    controller->dispose();
}

} // namespace quorvel

// Runs on a QCoreApplication, without a display. The moc include is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(quorvel::LiveMediaRoomTest)
#include "tst_live_media_room.moc"
