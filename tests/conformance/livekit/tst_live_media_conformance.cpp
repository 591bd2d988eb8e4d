/*
 * Runs the application's media controllers against a scripted LiveKit server and checks both ends
 * of each call: what a controller reports, and what the server or a client SDK peer says it
 * received. Tests build their controllers through one factory, which gives them a synthetic tone
 * and camera, a preferences file per identity and a source of tokens. Sound is checked by tapping
 * an engine's playout, pictures by a frame sink or the server's frame reports. Server events, peer
 * events and participant lists arrive asynchronously, so most checks poll with a timeout. A test
 * that ends normally leaves the room before it disposes of a controller.
 */
#include "audio_measure.h"
#include "core/platform/preference_store.h"
#include "core/platform/video_frame_sink.h"
#include "features/media/live_media_controller.h"
#include "features/media/room_data_messages.h"
#include "livekit_room.h"
#include "scripted_livekit_server.h"
#include "task_wait.h"
#include "tone_engine.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

using testing::hears;
using testing::silent;
using testing::ToneEngine;

// The server's reports of the frames it received from `identity`'s track `trackSid`.
QList<QJsonObject> frames(const testing::ScriptedServer& server, const QString& identity,
                          const QString& trackSid)
{
    // Both fields have to match: a camera switched off and on again gets a new track sid under the
    // same identity, and the sid keeps the reports of the two captures apart.
    return server.where(u"video"_s, [&](const QJsonObject& e) {
        return e.value(u"identity"_s).toString() == identity && e.value(u"track"_s).toString() == trackSid;
    });
}

// Whether the server received moving pictures of this size on that track.
bool picturesArrive(const testing::ScriptedServer& server, const QString& identity, const QString& trackSid,
                    int width, int height)
{
    // Polls for up to 30 seconds with the event loop running, so that connections and server
    // output move on between looks.
    return QTest::qWaitFor(
        [&] {
            // One report has to meet all the conditions. With 1280x720 asked for, a report of
            // 640x360 is passed over and the wait goes on; a report with frames but none changed
            // is passed over too, so a frozen picture does not count.
            for (const QJsonObject& e : frames(server, identity, trackSid))
                if (e.value(u"width"_s).toInt() == width && e.value(u"height"_s).toInt() == height &&
                    e.value(u"frames"_s).toInt() > 0 && e.value(u"changed"_s).toInt() > 0)
                    return true;
            return false;
        },
        30000);
}

QStringList identities(const LiveMediaController& controller)
{
    // Sorted, because a controller lists itself first: the same room reads amira, bilal on one
    // side and bilal, amira on the other. After sorting, both compare equal to one expected list.
    QStringList found;
    for (const std::shared_ptr<RoomParticipant>& p : controller.participants())
        found << p->identity;
    found.sort();
    return found;
}

// What a controller captures and where it plays: an engine of its own gives it ears of its own.
struct Voice {
    // The tone the synthetic microphone plays. Two voices in one room need different values, or a
    // listener could not tell whose sound it hears.
    double hz = 440.0;
    // Null means the engine shared by the whole test class. A test that listens to one controller
    // has to set its own, since a tap on a shared engine is not tied to one of them.
    std::shared_ptr<ToneEngine> engine;
};

// The participant of `controller` other than its own (the first remote one), or none.
std::shared_ptr<RoomParticipant> other(const LiveMediaController& controller)
{
    // Gives null while the controller is alone or has not joined, so callers test the result
    // before they dereference it, as in `other(*chair) && ...` inside a polling check.
    for (const std::shared_ptr<RoomParticipant>& p : controller.participants())
        if (!p->isLocal)
            return p;
    return nullptr;
}

} // namespace

// Two controllers of this application in one room of the scripted media server, which passes data
// packets and media between participants as a media server does.
class LiveMediaConformanceTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the tests, and a failure here keeps all of them from running.
    void initTestCase();
    void twoControllersShareARoom();
    void twoControllersHearEachOther();
    void anUnpublishedMicrophoneIsGoneForTheOthers();
    void oneControllersCameraIsSeenByTheOther();
    void losingTheServerFailsTheController();
    void theCameraIsPublishedAndTakenDown();
    void anotherParticipantsCameraIsShown();
    void ourToneIsHeardByTheSdkPeer();
    void anExpiredTokenIsFetchedAgain();
    // Qt Test pairs this with the slot of the same name without the suffix and runs that slot once
    // for each row.
    void aRefusedTokenIsFetchedOnceMore_data();
    void aRefusedTokenIsFetchedOnceMore();
    void largeReliablePacketsArriveWholeOrFailAtTheSender();

private:
    // Joins with a token minted for `identity`, or with what `fetcher` gives when set.
    std::unique_ptr<LiveMediaController> _make(const testing::ScriptedServer& server, const QString& identity,
                                               const QString& name, ReconnectPolicy policy = {},
                                               Voice voice = {},
                                               LiveMediaController::TokenFetcher fetcher = {});

    // Holds one preferences file per identity and is deleted with the test object. It lasts across
    // the tests, so each controller made for `amira` opens the same amira.ini.
    QTemporaryDir _dir;
    // Used by each controller whose Voice names no engine.
    std::shared_ptr<ToneEngine> _engine = std::make_shared<ToneEngine>();
};

void LiveMediaConformanceTest::initTestCase()
{
    QString problem;
    // An empty directory means that the Node modules the scripted server needs are not installed.
    // Failing here reports that once, with the reason, instead of a timeout in test after test.
    if (NodePeer::modulesDir(testing::kPeers, u"@livekit/protocol"_s, &problem).isEmpty())
        QFAIL(qPrintable(problem));
}

std::unique_ptr<LiveMediaController>
LiveMediaConformanceTest::_make(const testing::ScriptedServer& server, const QString& identity,
                                const QString& name, ReconnectPolicy policy, Voice voice,
                                LiveMediaController::TokenFetcher fetcher)
{
    // The same engine goes to the rooms and to the controller below, so a tap on a voice's engine
    // hears what this controller's room plays.
    const std::shared_ptr<ToneEngine> engine = voice.engine ? voice.engine : _engine;
    LiveMediaController::Options options;
    options.chatEnabled = true;
    // Minted once, here. Each call of the default fetcher returns this same token, so tests about
    // renewal have to pass a fetcher of their own.
    const VideoTokenInfo token{
        server.url(),
        testing::mintLiveKitToken({testing::kApiKey, testing::kApiSecret, identity, name, u"board"_s}),
        u"board"_s, false};
    // The token is captured by value because the controller keeps the fetcher after this method
    // has returned.
    options.tokenFetcher =
        fetcher ? std::move(fetcher) : [token]() -> QCoro::Task<std::optional<VideoTokenInfo>> {
        const std::optional<VideoTokenInfo> answer = token;
        co_return answer;
    };
    LiveMediaController::Platform platform;
    platform.rooms = std::make_shared<LiveKitRooms>(engine, policy);
    platform.engine = engine;
    // Named after the identity, so that two controllers in one test do not share stored settings.
    platform.preferences = std::make_shared<PreferenceStore>(_dir.filePath(identity + u".ini"_s));
    // A generated tone and camera take the place of devices: the tests run on machines without
    // any, and they know the exact frequency to listen for.
    platform.syntheticMicrophone = SyntheticAudio{SyntheticAudio::Kind::Tone, voice.hz, 0.5};
    platform.syntheticCamera = true;
    platform.localAddresses = {u"127.0.0.1"_s};
    return std::make_unique<LiveMediaController>(u"c-1"_s, nullptr, std::move(options), platform);
}

void LiveMediaConformanceTest::twoControllersShareARoom()
{
    // With the tone at 0 the room holds nobody but those the test brings in, which the comparisons
    // of whole identity lists below depend on.
    testing::ScriptedServer server({{u"toneHz"_s, 0}});
    QVERIFY2(server.start(), server.transcript());
    const auto chair = _make(server, u"amira"_s, u"Amira Haddad"_s);
    const auto member = _make(server, u"bilal"_s, u"Bilal Karim"_s);
    int mutedByHost = 0;
    member->onMutedByHost = [&mutedByHost] { ++mutedByHost; };

    testing::waitTask(chair->connect(), 60s);
    // The member never calls connect(): switching the microphone on joins the room first and then
    // publishes, which the state check below confirms.
    testing::waitTask(member->toggleMic(), 60s);
    QCOMPARE(chair->state(), LiveMediaState::connected);
    QCOMPARE(member->state(), LiveMediaState::connected);
    QVERIFY(member->micOn());
    // The chair was in the room first and learns of the member from a later update, hence the
    // wait. The member is told who is present as it joins, so its list is compared at once.
    QTRY_COMPARE_WITH_TIMEOUT(identities(*chair), (QStringList{u"amira"_s, u"bilal"_s}), 10000);
    QCOMPARE(identities(*member), (QStringList{u"amira"_s, u"bilal"_s}));

    // A chat line reaches the other controller under its sender's name.
    QTRY_VERIFY_WITH_TIMEOUT(!server
                                  .where(u"ice"_s,
                                         [](const QJsonObject& e) {
                                             // Chat travels as a data packet over the publisher
                                             // connection. The chair has published no media, so
                                             // the test waits until the server reports that
                                             // connection up before sending.
                                             return e.value(u"identity"_s).toString() == u"amira"_s &&
                                                    e.value(u"connection"_s).toString() == u"publisher"_s &&
                                                    e.value(u"state"_s).toString() == u"connected"_s;
                                         })
                                  .isEmpty(),
                             20000);
    testing::waitTask(chair->sendChat(u"Item 3 next"_s));
    QTRY_COMPARE_WITH_TIMEOUT(member->chatMessages().size(), 1, 10000);
    const CallChatMessage line = member->chatMessages().first();
    QCOMPARE(line.name, u"Amira Haddad"_s);
    QCOMPARE(line.text, u"Item 3 next"_s);
    QVERIFY(!line.mine);

    // The chair mutes the member.
    testing::waitTask(chair->requestMute(u"bilal"_s));
    // The mute is a request: the member's own controller receives it and switches its microphone
    // off, so the change shows only after a round trip.
    QTRY_VERIFY_WITH_TIMEOUT(!member->micOn(), 10000);
    // Read without a wait: by the time the microphone reads as off, the callback has to have run,
    // and exactly once.
    QCOMPARE(mutedByHost, 1);

    // The member hangs up: the chair learns it at once.
    testing::waitTask(member->sendBye(), 10s);
    // Checked while the member is still in the room. The chair therefore knows of the hang-up from
    // the goodbye message and not from the participant leaving.
    QTRY_VERIFY2_WITH_TIMEOUT(chair->peerHungUp(), server.transcript().right(5000).constData(), 10000);

    testing::waitTask(member->leave());
    QTRY_COMPARE_WITH_TIMEOUT(identities(*chair), QStringList{u"amira"_s}, 10000);
    testing::waitTask(chair->leave());
    // One leave request from each controller. Polled, as the server's log can trail the signalling
    // itself.
    QTRY_COMPARE(server.signalling(u"request"_s, u"leave"_s).size(), 2);
    member->dispose();
    chair->dispose();
}

void LiveMediaConformanceTest::twoControllersHearEachOther()
{
    testing::ScriptedServer server({{u"toneHz"_s, 0}});
    QVERIFY2(server.start(), server.transcript());
    // Separate engines give separate ears. With 440 Hz from the chair and 550 Hz from the member,
    // a controller that played back its own microphone would show the wrong frequency.
    const Voice chairVoice{440.0, std::make_shared<ToneEngine>()};
    const Voice memberVoice{550.0, std::make_shared<ToneEngine>()};
    // The taps are in place before anybody joins, so they hold from the first sound.
    const std::shared_ptr<PlayoutTap> chairEars = chairVoice.engine->tapPlayout();
    const std::shared_ptr<PlayoutTap> memberEars = memberVoice.engine->tapPlayout();
    const auto chair = _make(server, u"amira"_s, u"Amira Haddad"_s, {}, chairVoice);
    const auto member = _make(server, u"bilal"_s, u"Bilal Karim"_s, {}, memberVoice);
    const auto transcript = [&server] { return server.transcript().right(6000); };

    // Both join with their microphones on; each lists the other, talking, and hears the other's tone.
    testing::waitTask(chair->toggleMic(), 60s);
    testing::waitTask(member->toggleMic(), 60s);
    QVERIFY(chair->micOn() && member->micOn());
    // Both have to be listed before the lines below dereference what other() returns.
    QTRY_VERIFY_WITH_TIMEOUT(other(*chair) && other(*member), 10000);
    QCOMPARE(identities(*chair), (QStringList{u"amira"_s, u"bilal"_s}));
    QCOMPARE(identities(*member), (QStringList{u"amira"_s, u"bilal"_s}));
    QCOMPARE(other(*chair)->identity, u"bilal"_s);
    QCOMPARE(other(*member)->identity, u"amira"_s);
    // A participant can be listed before its microphone is, and until then it counts as muted.
    // That is why this is polled separately from the listing.
    QTRY_VERIFY_WITH_TIMEOUT(!LiveMediaController::isMicMuted(*other(*chair)), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!LiveMediaController::isMicMuted(*other(*member)), 10000);
    QVERIFY2(hears(*chairEars, 550.0, 30), transcript().constData());
    QVERIFY2(hears(*memberEars, 440.0, 30), transcript().constData());

    // The member mutes: the chair sees it and hears silence, while the member still hears the chair.
    testing::waitTask(member->toggleMic(), 30s);
    QVERIFY(!member->micOn());
    // The server has to pass the mute on to the chair, so the chair's view of it lags behind the
    // member's own micOn().
    QTRY_VERIFY_WITH_TIMEOUT(LiveMediaController::isMicMuted(*other(*chair)), 10000);
    QVERIFY2(silent(*chairEars, 10), transcript().constData());
    // Muting stops only what the member sends. The chair's 440 Hz still has to reach it, which
    // shows that the connection was not torn down.
    QVERIFY(hears(*memberEars, 440.0, 10));
    QVERIFY(!LiveMediaController::isMicMuted(*other(*member)));

    // Unmuted, and later published again as the call screens do once both are in: heard each time.
    testing::waitTask(member->toggleMic(), 30s);
    QTRY_VERIFY_WITH_TIMEOUT(!LiveMediaController::isMicMuted(*other(*chair)), 10000);
    QVERIFY2(hears(*chairEars, 550.0, 20), transcript().constData());
    testing::waitTask(member->republishMic(), 30s);
    // Publishing again must end with the microphone on: it is not another toggle, which from this
    // state would have switched it off.
    QVERIFY(member->micOn());
    QVERIFY2(hears(*chairEars, 550.0, 20), transcript().constData());

    // The member leaves: the chair's list drops it, and what it sent stops.
    testing::waitTask(member->leave());
    QTRY_COMPARE_WITH_TIMEOUT(identities(*chair), QStringList{u"amira"_s}, 10000);
    QVERIFY2(silent(*chairEars, 10), transcript().constData());
    // Silence alone could also come from a sender that merely stopped. This event shows that the
    // server took the track off the other connection.
    QVERIFY2(!server.events(u"unforwarded"_s).isEmpty(), transcript().constData());
    testing::waitTask(chair->leave());
    member->dispose();
    chair->dispose();
}

void LiveMediaConformanceTest::anUnpublishedMicrophoneIsGoneForTheOthers()
{
    testing::ScriptedServer server({{u"toneHz"_s, 0}});
    QVERIFY2(server.start(), server.transcript());
    const Voice voice{440.0, std::make_shared<ToneEngine>()};
    const std::shared_ptr<PlayoutTap> ears = voice.engine->tapPlayout();
    const auto chair = _make(server, u"amira"_s, u"Amira Haddad"_s, {}, voice);
    testing::waitTask(chair->connect(), 60s);
    QCOMPARE(chair->state(), LiveMediaState::connected);

    // A LiveKit client SDK joins and talks.
    NodePeer sdk(testing::kPeers, testing::kSdkScript,
                 {server.url(), testing::token(u"sdk-peer"_s), u"{\"toneHz\": 550}"_s});
    const auto transcript = [&] { return (sdk.transcript() + server.transcript()).right(6000); };
    // Waits for the peer's published event, not just for its connection: until the track exists
    // there is nothing for the chair to list or hear.
    QVERIFY2(sdk.waitFor(u"published"_s, 1, 60000), transcript().constData());
    QTRY_VERIFY_WITH_TIMEOUT(other(*chair) && !LiveMediaController::isMicMuted(*other(*chair)), 20000);
    // Held across the unpublish on purpose. The checks below read this same object, so they also
    // require the controller to update a participant in place instead of replacing it.
    const std::shared_ptr<RoomParticipant> talker = other(*chair);
    QCOMPARE(talker->identity, u"sdk-peer"_s);
    QVERIFY2(hears(*ears, 550.0, 30), transcript().constData());

    // It takes its microphone off again: the server takes the track off the chair's connection, and the
    // chair lists the participant without a microphone.
    sdk.send({{u"cmd"_s, u"unpublish"_s}});
    // This is only the peer's own view. The server and the chair follow later, so each of them is
    // polled on its own below.
    QVERIFY2(sdk.waitFor(u"unpublished"_s, 1, 30000), transcript().constData());
    QTRY_VERIFY_WITH_TIMEOUT(talker->publications.isEmpty(), 20000);
    // With no publications left there is no microphone to ask, and that has to count as muted:
    // call pages would otherwise show a talker who cannot be heard.
    QVERIFY(LiveMediaController::isMicMuted(*talker));
    QTRY_VERIFY_WITH_TIMEOUT(!server.events(u"unforwarded"_s).isEmpty(), 10000);
    QVERIFY2(silent(*ears, 10), transcript().constData());
    // Taking a microphone off is not leaving, so the participant stays in the list until the peer
    // really goes.
    QCOMPARE(identities(*chair), (QStringList{u"amira"_s, u"sdk-peer"_s}));

    // Closing the peer's input ends its script. It leaves the room and reports `left`, after which
    // the chair's list shrinks.
    sdk.closeInput();
    QVERIFY2(sdk.waitFor(u"left"_s, 1, 30000), transcript().constData());
    QTRY_COMPARE_WITH_TIMEOUT(identities(*chair), QStringList{u"amira"_s}, 10000);
    testing::waitTask(chair->leave());
    chair->dispose();
}

void LiveMediaConformanceTest::oneControllersCameraIsSeenByTheOther()
{
    testing::ScriptedServer server({{u"toneHz"_s, 0}});
    QVERIFY2(server.start(), server.transcript());
    const auto chair = _make(server, u"amira"_s, u"Amira Haddad"_s);
    const auto member = _make(server, u"bilal"_s, u"Bilal Karim"_s);
    testing::waitTask(chair->connect(), 60s);
    // As with the microphone, the camera switch joins the room first: the member is not connected
    // before this call.
    testing::waitTask(member->toggleCam(), 60s);
    QVERIFY(member->camOn());

    // The member's picture reaches the chair as that participant's camera (the server passes it on at half
    // its size).
    QTRY_VERIFY_WITH_TIMEOUT(other(*chair) && LiveMediaController::firstVideo(*other(*chair)), 30000);
    const std::shared_ptr<RoomParticipant> seen = other(*chair);
    QCOMPARE(seen->identity, u"bilal"_s);
    // firstVideo() gives the general track type, and only a VideoStreamTrack accepts a sink. The
    // cast yields null for anything else, which the next line turns into a failure.
    const auto video = std::dynamic_pointer_cast<VideoStreamTrack>(LiveMediaController::firstVideo(*seen));
    QVERIFY(video);
    VideoFrameSink sink;
    QList<QSize> shown; // sizes only: a frame held keeps the decoder's buffer from being used again
    QObject::connect(&sink, &VideoFrameSink::frameArrived, &sink,
                     [&shown](const QImage& frame) { shown << frame.size(); });
    video->setVideoSink(&sink);
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 10, 30000);
    // Half of 1280x720 is 640x360. One frame of that size among those received is enough, so
    // frames of another size do not fail the test.
    QVERIFY(shown.contains(QSize(640, 360)));
    // The sink is a local object: it is detached here so that the track does not go on delivering
    // to it after the test function ends.
    video->setVideoSink(nullptr);

    // Camera off: the chair no longer has a picture of the member.
    testing::waitTask(member->toggleCam(), 30s);
    QVERIFY(!member->camOn());
    // Asks the participant object kept from before, which must lose its video while the
    // participant itself is still in the room.
    QTRY_VERIFY_WITH_TIMEOUT(!LiveMediaController::firstVideo(*seen), 10000);

    testing::waitTask(member->leave());
    testing::waitTask(chair->leave());
    member->dispose();
    chair->dispose();
}

void LiveMediaConformanceTest::losingTheServerFailsTheController()
{
    ReconnectPolicy quick;
    // Two attempts, the first at once and the second after 100 ms. With at most 3 seconds each,
    // they are over after about 6.1 seconds, well within the 30 seconds waited for the failure
    // below.
    quick.delays = {0ms, 100ms};
    quick.attemptTimeout = 3s;
    // Declared outside the block so that it outlives the server: the attempts to rejoin have to
    // run with nobody there to answer.
    std::unique_ptr<LiveMediaController> controller;
    {
        testing::ScriptedServer server({{u"toneHz"_s, 0}});
        QVERIFY2(server.start(), server.transcript());
        controller = _make(server, u"amira"_s, u"Amira Haddad"_s, quick);
        testing::waitTask(controller->connect(), 60s);
        QCOMPARE(controller->state(), LiveMediaState::connected);
        server.command(u"quit"_s);
        // The process must be gone before the checks start. While it was still shutting down, an
        // attempt to rejoin might yet reach it.
        QVERIFY(server.waitForExit());
    }
    // Both attempts to join again find nobody: the controller fails, and can connect again later.
    QTRY_COMPARE_WITH_TIMEOUT(controller->state(), LiveMediaState::failed, 30000);
    // A failed controller must not still claim to be reconnecting, as a page reading both would
    // show a call that is about to return.
    QVERIFY(!controller->reconnecting());
    controller->dispose();
}

void LiveMediaConformanceTest::theCameraIsPublishedAndTakenDown()
{
    testing::ScriptedServer server({{u"toneHz"_s, 0}});
    QVERIFY2(server.start(), server.transcript());
    const auto controller = _make(server, u"amira"_s, u"Amira Haddad"_s);
    // Another member, who joins once the camera is on.
    const auto member = _make(server, u"bilal"_s, u"Bilal Karim"_s);
    // Counts the camera publications the member sees under `amira`, not the pictures. It gives 0
    // when `amira` is not listed, so the later wait for 0 is meaningful only after a count of 1.
    const auto camerasSeen = [&member] {
        int cameras = 0;
        for (const std::shared_ptr<RoomParticipant>& p : member->participants()) {
            if (p->identity == "amira"_L1)
                cameras += int(std::count_if(p->publications.cbegin(), p->publications.cend(),
                                             [](const auto& t) { return t->source == TrackSource::Camera; }));
        }
        return cameras;
    };

    // Switching the camera on joins first, then publishes it.
    testing::waitTask(controller->toggleCam(), 60s);
    QCOMPARE(controller->state(), LiveMediaState::connected);
    QVERIFY(controller->camOn());
    // A controller lists itself first. value(0) gives null on an empty list where at(0) would
    // assert, and the next line checks for it.
    const std::shared_ptr<RoomParticipant> me = controller->participants().value(0);
    QVERIFY(me && me->isLocal);
    // Kept until the end of the test: its id is compared with what the server was asked for, and
    // the object itself with the track of the second capture.
    const std::shared_ptr<MediaStreamTrack> camera = LiveMediaController::firstVideo(*me);
    QVERIFY(camera);
    QCOMPARE(camera->kind(), u"video"_s);

    // The server was asked to take a camera named by the track's id, at the camera's size, and the
    // publisher connection was offered again with video in it.
    const QList<QJsonObject> added = server.signalling(u"request"_s, u"addTrack"_s);
    QCOMPARE(added.size(), 1);
    const QJsonObject addTrack = added.first().value(u"message"_s)[u"addTrack"_s].toObject();
    QCOMPARE(addTrack.value(u"source"_s).toString(), u"CAMERA"_s);
    QCOMPARE(addTrack.value(u"type"_s).toString(), u"VIDEO"_s);
    // The client names the track with this id in its request and the server answers with a sid of
    // its own. The two together tie the local track to the server's reports.
    QCOMPARE(addTrack.value(u"cid"_s).toString(), camera->id());
    QCOMPARE(addTrack.value(u"width"_s).toInt(), 1280);
    QCOMPARE(addTrack.value(u"height"_s).toInt(), 720);
    QVERIFY(addTrack.value(u"disableRed"_s).toBool());
    // (The server's log lines come on their own pipe: they may trail what came over the socket.)
    const auto offeredVideo = [&server] {
        // Only the last offer counts, since an earlier one may have been made before there was a
        // camera. An SDP offer carries video when it has an `m=video` line.
        const QList<QJsonObject> offers = server.signalling(u"request"_s, u"offer"_s);
        return !offers.isEmpty() &&
               offers.last().value(u"message"_s)[u"offer"_s][u"sdp"_s].toString().contains(u"m=video"_s);
    };
    QTRY_VERIFY_WITH_TIMEOUT(offeredVideo(), 10000);
    QTRY_COMPARE(server.signalling(u"response"_s, u"trackPublished"_s).size(), 1);
    const QList<QJsonObject> answered = server.signalling(u"response"_s, u"trackPublished"_s);
    // The server's reports of received frames go by this sid and not by the client's id, so
    // picturesArrive() needs it.
    const QString trackSid =
        answered.first().value(u"message"_s)[u"trackPublished"_s][u"track"_s][u"sid"_s].toString();
    QVERIFY(!trackSid.isEmpty());
    QVERIFY2(picturesArrive(server, u"amira"_s, trackSid, 1280, 720),
             qPrintable(server.transcript().right(4000)));
    testing::waitTask(member->connect(), 60s);
    // No wait is needed: the member joined after the camera was published, so it learns of the
    // camera in the join itself.
    QCOMPARE(camerasSeen(), 1);

    // Off: the publication is taken down, the publisher is offered again with the camera's line no longer
    // sending, the server unpublishes the track and no more pictures come.
    const qsizetype offersBefore = server.signalling(u"request"_s, u"offer"_s).size();
    // The number of offers was taken just before this call, so the check below can require exactly
    // one more.
    testing::waitTask(controller->toggleCam(), 30s);
    QVERIFY(!controller->camOn());
    QVERIFY(!LiveMediaController::firstVideo(*me));
    QTRY_COMPARE(server.signalling(u"request"_s, u"offer"_s).size(), offersBefore + 1);
    QTRY_COMPARE_WITH_TIMEOUT(server.events(u"unpublished"_s).size(), 1, 10000);
    const QJsonObject unpublished = server.events(u"unpublished"_s).first();
    QCOMPARE(unpublished.value(u"identity"_s).toString(), u"amira"_s);
    QCOMPARE(unpublished.value(u"track"_s).toString(), trackSid);
    QCOMPARE(unpublished.value(u"cid"_s).toString(), camera->id());
    QTRY_COMPARE_WITH_TIMEOUT(camerasSeen(), 0, 10000);
    // Lets reports already on their way come in before the count is taken. After that, two further
    // seconds must not add a single one.
    QTest::qWait(1500);
    const qsizetype reports = frames(server, u"amira"_s, trackSid).size();
    QTest::qWait(2000);
    QCOMPARE(frames(server, u"amira"_s, trackSid).size(), reports);

    // On again: a new capture under a new id, and its pictures arrive.
    testing::waitTask(controller->toggleCam(), 60s);
    QVERIFY(controller->camOn());
    const std::shared_ptr<MediaStreamTrack> again = LiveMediaController::firstVideo(*me);
    // Comparing the pointers is sound because `camera` still holds the first track: the new one
    // cannot have been given the same address.
    QVERIFY(again && again != camera);
    // The second answer has to be in before last() is read below, or the first camera's sid would
    // be taken again.
    QTRY_COMPARE(server.signalling(u"response"_s, u"trackPublished"_s).size(), 2);
    const QString secondSid = server.signalling(u"response"_s, u"trackPublished"_s)
                                  .last()
                                  .value(u"message"_s)[u"trackPublished"_s][u"track"_s][u"sid"_s]
                                  .toString();
    QCOMPARE(server.signalling(u"request"_s, u"addTrack"_s)
                 .last()
                 .value(u"message"_s)[u"addTrack"_s][u"cid"_s]
                 .toString(),
             again->id());
    // Asked for by the second sid, so reports left over from the first capture cannot satisfy it.
    QVERIFY2(picturesArrive(server, u"amira"_s, secondSid, 1280, 720),
             qPrintable(server.transcript().right(4000)));

    testing::waitTask(controller->leave());
    // The camera was still on when the controller left, so leaving itself has to switch it off.
    QVERIFY(!controller->camOn());
    testing::waitTask(member->leave());
    controller->dispose();
    member->dispose();
}

void LiveMediaConformanceTest::anotherParticipantsCameraIsShown()
{
    // Here the server adds a participant of its own, `tone`, which sends video. No second
    // controller is needed.
    testing::ScriptedServer server({{u"toneVideo"_s, true}});
    QVERIFY2(server.start(), server.transcript());
    const auto controller = _make(server, u"amira"_s, u"Amira Haddad"_s);
    testing::waitTask(controller->connect(), 60s);
    QCOMPARE(controller->state(), LiveMediaState::connected);
    // Gives the second participant only when there are exactly two, and null otherwise. The
    // controller itself is first, so index 1 is the server's participant.
    const auto other = [&controller] {
        const QList<std::shared_ptr<RoomParticipant>> all = controller->participants();
        return all.size() == 2 ? all.at(1) : nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(other() && LiveMediaController::firstVideo(*other()), 20000);
    const std::shared_ptr<RoomParticipant> tone = other();
    QCOMPARE(tone->identity, u"tone"_s);
    const auto video = std::dynamic_pointer_cast<VideoStreamTrack>(LiveMediaController::firstVideo(*tone));
    QVERIFY(video);
    // The received track is the one the server named for this participant's camera, not its microphone.
    const auto publication = std::find_if(tone->publications.cbegin(), tone->publications.cend(),
                                          [&video](const auto& p) { return p->track == video; });
    // Finds the publication that holds this very track. An incoming track matched to the wrong
    // publication would fail here or at the two checks below.
    QVERIFY(publication != tone->publications.cend());
    QCOMPARE((*publication)->sid, u"TR_tone_video"_s);
    QCOMPARE((*publication)->source, TrackSource::Camera);

    VideoFrameSink sink;
    QList<QSize> sizes;
    QObject::connect(&sink, &VideoFrameSink::frameArrived, &sink,
                     [&sizes](const QImage& frame) { sizes << frame.size(); });
    video->setVideoSink(&sink);
    QTRY_VERIFY_WITH_TIMEOUT(sizes.size() >= 5, 20000);
    QCOMPARE(sizes.last(), QSize(320, 240));
    video->setVideoSink(nullptr);

    testing::waitTask(controller->leave());
    controller->dispose();
}

void LiveMediaConformanceTest::ourToneIsHeardByTheSdkPeer()
{
    testing::ScriptedServer server({{u"toneHz"_s, 0}});
    QVERIFY2(server.start(), server.transcript());
    const auto chair = _make(server, u"amira"_s, u"Amira Haddad"_s);
    // The microphone is on before the SDK peer joins, so the peer has to be given a track that
    // already exists.
    testing::waitTask(chair->toggleMic(), 60s);
    QVERIFY(chair->micOn());

    // A LiveKit client SDK in the room receives the microphone and plays our 440 Hz.
    NodePeer sdk(testing::kPeers, testing::kSdkScript, {server.url(), testing::token(u"sdk-peer"_s)});
    const auto transcript = [&] { return (sdk.transcript() + server.transcript()).right(6000); };
    QVERIFY2(sdk.waitFor(u"connected"_s, 1, 60000), transcript().constData());
    // The peer measures the frequency itself, so this covers encoding, forwarding and decoding by
    // an independent client, not just the signalling.
    QVERIFY2(testing::reportsTone(sdk, u"amira"_s, {}, 440.0), transcript().constData());

    sdk.closeInput();
    QVERIFY2(sdk.waitFor(u"left"_s, 1, 30000), transcript().constData());
    testing::waitTask(chair->leave());
    chair->dispose();
}

void LiveMediaConformanceTest::anExpiredTokenIsFetchedAgain()
{
    testing::ScriptedServer server({{u"toneHz"_s, 0}});
    QVERIFY2(server.start(), server.transcript());
    // The fetcher refers to this counter and to the server. Both are declared before the
    // controller and so outlive it.
    int fetches = 0;
    // Two seconds, as the server SDK issues them.
    const auto fetcher = [&]() -> QCoro::Task<std::optional<VideoTokenInfo>> {
        ++fetches;
        const QString token = co_await server.mint(u"amira"_s, u"Amira Haddad"_s, 2);
        co_return VideoTokenInfo{server.url(), token, u"board"_s, false};
    };
    const auto controller = _make(server, u"amira"_s, u"Amira Haddad"_s, {}, {}, fetcher);
    testing::waitTask(controller->connect(), 60s);
    QCOMPARE(controller->state(), LiveMediaState::connected);
    QCOMPARE(fetches, 1);
    testing::waitTask(controller->leave());
    // Leaving returns the controller to idle, from where it may connect again. The token it holds
    // is good for 2 seconds, and the wait below is 2.5.
    QCOMPARE(controller->state(), LiveMediaState::idle);

    // Past its expiry, the kept token is not offered to the server: a new one joins.
    QTest::qWait(2500);
    testing::waitTask(controller->connect(), 60s);
    QVERIFY2(controller->state() == LiveMediaState::connected,
             qPrintable(controller->error().value_or(QString()) + server.transcript().right(3000)));
    QCOMPARE(fetches, 2);
    // Counts the requests on the join path. Two joins make two entries with status 200; had the
    // expired token been tried first, a further entry would show it.
    const QList<QJsonObject> joins = server.where(
        u"http"_s, [](const QJsonObject& e) { return e.value(u"path"_s).toString() == u"/rtc"_s; });
    QCOMPARE(joins.size(), 2);
    for (const QJsonObject& join : joins)
        QCOMPARE(join.value(u"status"_s).toInt(), 200);
    testing::waitTask(controller->leave());
    controller->dispose();
}

void LiveMediaConformanceTest::aRefusedTokenIsFetchedOnceMore_data()
{
    QTest::addColumn<QStringList>("secrets"); // what each token is signed with, in the order fetched
    QTest::addColumn<bool>("joined");
    // The first token is refused for its signature, the second carries the server's own secret and
    // joins: two fetches and one `joined` event.
    QTest::newRow("refused once") << QStringList{u"another-secret"_s, testing::kApiSecret} << true;
    // Both tokens are refused. The controller has to give up after the second fetch and not go on
    // asking.
    QTest::newRow("refused again") << QStringList{u"another-secret"_s, u"another-secret"_s} << false;
}

void LiveMediaConformanceTest::aRefusedTokenIsFetchedOnceMore()
{
    QFETCH(QStringList, secrets);
    QFETCH(bool, joined);
    testing::ScriptedServer server({{u"toneHz"_s, 0}});
    QVERIFY2(server.start(), server.transcript());
    int fetches = 0;
    const auto fetcher = [&]() -> QCoro::Task<std::optional<VideoTokenInfo>> {
        // Picks the secret by the number of this fetch and counts the fetch in one step. A third
        // fetch, past the end of the list, would get the right secret and could join, but the
        // count of 2 below would then fail.
        const QString secret = secrets.value(fetches++, testing::kApiSecret);
        // Valid for 600 seconds, so a refusal can only come from the signature and not from
        // expiry.
        const QString token = co_await server.mint(u"amira"_s, u"Amira Haddad"_s, 600, secret);
        co_return VideoTokenInfo{server.url(), token, u"board"_s, false};
    };
    const auto controller = _make(server, u"amira"_s, u"Amira Haddad"_s, {}, {}, fetcher);
    testing::waitTask(controller->connect(), 60s);

    // Two in both rows: one retry after a refusal, whether or not it helps.
    QCOMPARE(fetches, 2);
    QCOMPARE(controller->state(), joined ? LiveMediaState::connected : LiveMediaState::failed);
    if (!joined)
        QCOMPARE(controller->error(),
                 std::optional<QString>(u"The media server refused the access token."_s));
    const QList<QJsonObject> refusals =
        server.where(u"http"_s, [](const QJsonObject& e) { return e.value(u"status"_s).toInt() == 401; });
    // At least one refusal is required in both rows. Without it, the first token would have been
    // accepted and the retry never exercised.
    QVERIFY(!refusals.isEmpty());
    QCOMPARE(server.events(u"joined"_s).size(), joined ? 1 : 0);
    // In the refused row there is no room to leave; the controller is disposed of either way.
    if (joined)
        testing::waitTask(controller->leave());
    controller->dispose();
}

void LiveMediaConformanceTest::largeReliablePacketsArriveWholeOrFailAtTheSender()
{
    testing::ScriptedServer server({{u"toneHz"_s, 0}});
    QVERIFY2(server.start(), server.transcript());
    const auto controller = _make(server, u"amira"_s, u"Amira Haddad"_s);
    testing::waitTask(controller->connect(), 60s);
    QCOMPARE(controller->state(), LiveMediaState::connected);
    NodePeer sdk(testing::kPeers, testing::kSdkScript, {server.url(), testing::token(u"sdk-peer"_s)});
    const auto transcript = [&] { return (sdk.transcript() + server.transcript()).right(6000); };
    // The peer has sent a packet of its own, so its side is up. That says nothing about our
    // channel, which the loop below establishes.
    QVERIFY2(sdk.waitFor(u"sent"_s, 1, 60000), transcript().constData());
    // The packets go through the room directly, because publishData() throws on failure and this
    // test has to see it.
    const std::shared_ptr<MediaRoom> room = controller->room();
    const QString topic = u"quorvel-test-bulk"_s;
    // Packets are recognised by size and SHA-256 digest. The bulk payloads are random bytes, which
    // the events' text form could not be relied on to carry unchanged.
    const auto arrived = [&sdk, &topic](const QByteArray& payload) {
        const QString digest =
            QString::fromLatin1(QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex());
        for (const QJsonObject& e : sdk.events(u"data"_s))
            if (e.value(u"topic"_s).toString() == topic && e.value(u"sha256"_s).toString() == digest &&
                e.value(u"size"_s).toInteger() == payload.size())
                return true;
        return false;
    };
    // Ours is connected once the SDK peer hears from us: a first short packet.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     // Publishing can fail while the channel is still opening, and a packet may
                     // reach the server before the peer can receive it. Either case returns false
                     // and the outer wait sends another; the duplicates do no harm, as one arrival
                     // is enough.
                     try {
                         testing::waitTask(room->publishData("ready", topic, true));
                     } catch (const std::exception&) {
                         return false;
                     }
                     return QTest::qWaitFor([&] { return arrived("ready"); }, 1000);
                 },
                 30000),
             transcript().constData());

    // A packet with what became of it at the sender, kept so that the peer's side can be judged
    // after all have been sent.
    struct Sent {
        QByteArray payload;
        bool refused = false;
    };
    QList<Sent> sent;
    // 61440, 65536 and 204800 bytes: just below 64 KiB, exactly 64 KiB before the packet's topic
    // and framing are added, and far beyond.
    for (const int kib : {60, 64, 200}) {
        Sent packet;
        packet.payload.resize(qsizetype(kib) * 1024);
        // Random content makes each digest unique. fillRange() counts 32-bit words, so 61440 bytes
        // are 15360 of them; whole KiB divide by 4 without a rest, and no byte is left unfilled.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(packet.payload.data()),
                                              packet.payload.size() / 4);
        try {
            testing::waitTask(room->publishData(packet.payload, topic, true));
        } catch (const std::exception& e) {
            packet.refused = true;
            // A refusal has to say why: an exception without text would leave the caller nothing
            // to show or log.
            QVERIFY(!QString::fromUtf8(e.what()).isEmpty());
        }
        sent << packet;
    }
    // The channel is ordered: once a short packet sent after them is there, so is every one not refused.
    testing::waitTask(room->publishData("last", topic, true));
    QVERIFY2(QTest::qWaitFor([&] { return arrived("last"); }, 20000), transcript().constData());
    for (const Sent& packet : std::as_const(sent)) {
        const QByteArray size = QByteArray::number(packet.payload.size());
        // Exactly one of the two must hold. Refused and absent passes, accepted and arrived
        // passes; accepted but lost fails, and so does refused yet delivered.
        QVERIFY2(packet.refused != arrived(packet.payload), size.constData());
    }
    // What the channel carries goes through.
    QVERIFY(!sent.first().refused);

    // A chat line longer than the channel carries: shown as sent only when the server has it.
    const QString line(70000, u'x');
    // 70000 letters take one byte each in UTF-8, so the payload exceeds 65536 bytes even before
    // the sender's name is added.
    testing::waitTask(controller->sendChat(line));
    // The line is listed whether or not it went out; its `sent` flag tells the two cases apart.
    QCOMPARE(controller->chatMessages().size(), 1);
    const CallChatMessage shown = controller->chatMessages().last();
    QVERIFY(shown.mine);
    // A marker on the same ordered channel: once the server reports it, a chat line that was
    // really sent before it has been reported as well.
    testing::waitTask(room->publishData("after the chat", topic, true));
    // Looks at the publisher connection only, which is where the server receives packets; what it
    // passes on to others is not counted.
    const auto atServer = [&server](const QString& topicName) {
        return server.where(u"data"_s, [&](const QJsonObject& e) {
            return e.value(u"connection"_s).toString() == u"publisher"_s &&
                   e.value(u"topic"_s).toString() == topicName;
        });
    };
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     for (const QJsonObject& e : atServer(topic))
                         if (e.value(u"payload"_s).toString() == u"after the chat"_s)
                             return true;
                     return false;
                 },
                 20000),
             transcript().constData());
    // Built by the same function from the same name and text, so its size is what the server must
    // report if the whole line arrived.
    const qsizetype chatBytes = room_data::chatPayload(u"Amira Haddad"_s, line).size();
    const QList<QJsonObject> chats = atServer(u"quorvel-call-chat"_s);
    const bool received = std::any_of(chats.cbegin(), chats.cend(), [&](const QJsonObject& e) {
        return e.value(u"size"_s).toInteger() == chatBytes;
    });
    // Either outcome is accepted as long as both agree. A line marked as sent that the server
    // lacks fails, and so does one it has that is marked as unsent.
    QCOMPARE(shown.sent, received);

    sdk.closeInput();
    QVERIFY2(sdk.waitFor(u"left"_s, 1, 30000), transcript().constData());
    testing::waitTask(controller->leave());
    controller->dispose();
}

} // namespace quorvel

// No widgets are used here, only controllers and image frames, so an application object without a
// GUI is enough and the tests need no display.
QTEST_GUILESS_MAIN(quorvel::LiveMediaConformanceTest)
#include "tst_live_media_conformance.moc"
