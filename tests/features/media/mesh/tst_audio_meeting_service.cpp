/*
 * Drives the meeting audio service against a test server whose hub and room handler init sets up
 * afresh for each test. Two tests send tones between two clients and listen at each end; the
 * others use a fake engine and look at addresses, error texts, rosters, connection attempts,
 * failures and recording. Each hub invocation is noted in _calls, and tests read the result from
 * three places: the service's own state, those calls and the diagnostic log. Waits on the network
 * poll in real time, while the long deadlines run on a ManualClock that the test moves forward
 * itself.
 */
#include "audio_measure.h"
#include "core/diag/diag_log.h"
#include "core/diag/legacy_recorder_settings.h"
#include "core/errors/user_error_message.h"
#include "core/network/signalr/hub_connection.h"
#include "core/platform/preference_store.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "fake_web_rtc.h"
#include "features/media/audio_meeting_service.h"
#include "features/recording/meeting_audio_recorder.h"
#include "file_audio_recorder.h"
#include "gst_web_rtc.h"
#include "org_server/ai_recording_routes.h"
#include "org_server/audio_room.h"
#include "org_server/test_org_server.h"
#include "task_wait.h"
#include "tone_engine.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

const QString kHubPath = u"/hubs/audio-meeting"_s;
const QString kMeeting = u"m-41"_s;

using testing::ToneEngine;

// Reduces what the tap plays over the given milliseconds to one level. The callers take less than
// 0.005 as silence and more than 0.2 as an audible voice.
double heardRms(PlayoutTap& tap, int ms)
{
    return testing::rms(testing::listen(tap, ms));
}

// All three parts must stand in the same line, and an empty detail matches every line. The search
// covers everything since init cleared the log, and all services write to that one log, so callers
// put a peer id in the detail to tell them apart.
bool logged(const QString& event, const QString& detailPart = {}, const QString& tag = u"audio"_s)
{
    for (const QString& line : DiagLog::instance().lines()) {
        if (line.contains(u'[' + tag + u']') && line.contains(event) && line.contains(detailPart))
            return true;
    }
    return false;
}

const QString kToken = u"mesh-token"_s;
const QString kUnavailable = u"Audio is temporarily unavailable. Tap Retry to reconnect."_s;

// A join runs in the background while the test looks at the service.
void startJoin(AudioMeetingService& service, const QString& meetingId = kMeeting)
{
    // QCoro tasks start at once: the join runs up to its first suspension before this returns, so
    // joinFailures can read `connecting` on its next line.
    spawn(service.join(meetingId, u"Dana Reyes"_s, u"day-1"_s));
}

// One client whose hub connection the test makes itself. The service only gets a plain pointer to
// the hub, so the hub is declared first: members are destroyed in reverse order and the service
// goes before it.
struct Participant {
    std::shared_ptr<ToneEngine> engine;
    std::shared_ptr<PlayoutTap> tap;
    std::unique_ptr<HubConnection> hub;
    std::unique_ptr<AudioMeetingService> service;
    QString peerId;
    // "audioPeerJoined" events heard before the service listened.
    int newcomers = 0;
};

} // namespace

class TstAudioMeetingService : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestOrgServer> _server;
    QTemporaryDir _dir;
    // Invocations of the current test from all connections, in order of arrival. The helpers pick
    // out one caller by its connection id.
    QList<HubInvocation> _calls;
    AudioRoomHandler* _room = nullptr;

    // Looked up on each call because init replaces the server; valid only between init and
    // cleanup.
    HubServer& hub() { return _server->hub(kHubPath); }

    // Returns the first argument of each matching call, oldest first and with repeats kept, so the
    // size of the list tells how often a client offered.
    QList<QJsonObject> callsTo(const QString& target, const QString& from) const
    {
        QList<QJsonObject> found;
        for (const HubInvocation& call : _calls) {
            if (call.target == target && call.connectionId == from)
                found << call.arguments.first().toObject();
        }
        return found;
    }

    // Connects and enters the room without a service, which lets a test decide when the service
    // starts to listen. The connection id is read after start() and doubles as the peer id.
    void join(Participant& p, double tone)
    {
        p.engine = std::make_shared<ToneEngine>(tone);
        p.tap = p.engine->tapPlayout();
        HubConnectionOptions options;
        options.url = _server->url(kHubPath);
        options.accessTokenFactory = []() -> QCoro::Task<QString> { co_return kToken; };
        p.hub = std::make_unique<HubConnection>(options);
        testing::waitTask(p.hub->start());
        p.peerId = p.hub->connectionId();
        // Registered before the room is joined, so a newcomer announced straight after the join is
        // counted. The handler keeps a reference to p, which therefore has to outlive the hub.
        p.hub->on(u"audioPeerJoined"_s, [&p](const QJsonArray&) { ++p.newcomers; });
        testing::waitTask(p.hub->invoke(u"JoinAudioRoom"_s, {QJsonObject{{u"meetingId"_s, kMeeting}}}));
    }

    // Needs join() first: the peer id names the preference file and the running hub is handed
    // over. The service gets the meeting and its own id from here, so it never calls its own join.
    void attach(Participant& p)
    {
        AudioMeetingService::Platform platform;
        platform.engine = p.engine;
        platform.preferences = std::make_shared<PreferenceStore>(_dir.filePath(p.peerId + u".ini"_s));
        p.service = std::make_unique<AudioMeetingService>(platform);
        p.service->setMeeting(kMeeting, p.peerId);
        p.service->setHub(p.hub.get());
        p.service->setLocalAddresses({u"127.0.0.1"_s});
        p.service->setStallTimeout(2s);
        testing::waitTask(p.service->openCapture());
    }

    // Also works on a participant that was only half set up, since a test can fail between join
    // and attach. The service is disposed while the hub still runs, and it is destroyed before the
    // hub it points to.
    void leave(Participant& p)
    {
        if (p.service)
            p.service->dispose();
        if (p.hub)
            testing::waitTask(p.hub->stop());
        p.service.reset();
        p.hub.reset();
    }

    // A service as the live workspace makes one: the API base, the sign-in token.
    std::unique_ptr<AudioMeetingService> meshService(std::shared_ptr<WebRtc> engine, Clock* clock = nullptr,
                                                     AudioMeetingService::Platform platform = {})
    {
        // Engine, clock and preferences overwrite whatever the caller put in the platform; the
        // recording folder is filled in only when it is empty. The other fields, such as
        // permissions or a recorder, pass through unchanged.
        platform.engine = std::move(engine);
        platform.preferences =
            std::make_shared<PreferenceStore>(_dir.filePath(u"mesh-%1.ini"_s.arg(++_services)));
        platform.clock = clock;
        if (platform.recordingFolder.isEmpty())
            platform.recordingFolder = _dir.path();
        auto service = std::make_unique<AudioMeetingService>(
            _server->baseUrl().toString() + u"/"_s, []() -> QCoro::Task<QString> { co_return kToken; },
            platform);
        service->setLocalAddresses({u"127.0.0.1"_s});
        service->setStallTimeout(2s);
        return service;
    }

    // A client that makes its own hub connection when it joins, unlike Participant; the tap is the
    // test's ear at its output.
    struct Voice {
        std::shared_ptr<ToneEngine> engine;
        std::shared_ptr<PlayoutTap> tap;
        std::unique_ptr<AudioMeetingService> service;
    };

    Voice voice(double tone)
    {
        Voice v;
        v.engine = std::make_shared<ToneEngine>(tone);
        v.tap = v.engine->tapPlayout();
        v.service = meshService(v.engine);
        return v;
    }

    // A client that reconnects gets a new connection id, so a repeated join is found under the new
    // id and not added to the old one's list.
    QList<HubInvocation> joinsFrom(const QString& connectionId) const
    {
        QList<HubInvocation> found;
        for (const HubInvocation& call : _calls) {
            if (call.target == "JoinAudioRoom"_L1 && call.connectionId == connectionId)
                found << call;
        }
        return found;
    }

    // Numbers the preference files and is not reset in init. The folder lasts for the whole run,
    // so each service starts with a file of its own: mesh-1.ini, mesh-2.ini and so on.
    int _services = 0;

private Q_SLOTS:
    void init()
    {
        _server = std::make_unique<TestOrgServer>();
        _calls.clear();
        DiagLog::instance().clear();
        connect(&hub(), &HubServer::invocationReceived, this,
                [this](const HubInvocation& invocation) { _calls << invocation; });
        _room = &AudioRoomHandler::install(hub());
        _server->setAcceptedTokens({kToken});
        // These settings are one instance for the process and recordingAtJoin changes them, so
        // each test starts from the defaults.
        LegacyRecorderSettings::instance() = LegacyRecorderSettings();
    }

    void cleanup()
    {
        // What the mesh went through, for a failure's reader.
        if (QTest::currentTestFailed()) {
            for (const QString& line : DiagLog::instance().lines())
                qInfo("%s", qPrintable(line));
        }
        _server.reset();
    }

    void meshCarriesVoiceOverTheHub()
    {
        Participant a, b;
        // Declared after a and b, so it runs before they are destroyed, also when a failed check
        // returns early.
        auto done = qScopeGuard([&] {
            leave(a);
            leave(b);
        });
        join(a, 440.0);
        join(b, 660.0);
        // The room told A of B before A's service listens: the test introduces them itself below.
        QTRY_COMPARE(a.newcomers, 1);
        attach(a);
        attach(b);
        // Opening the capture leaves the microphone muted: the track exists but is disabled until
        // toggleMute.
        for (Participant* p : {&a, &b}) {
            QVERIFY(p->service->isMuted());
            QVERIFY(!p->service->localStream()->tracks().first()->enabled());
        }
        // Remote audio off before any stream arrives: the new stream follows the flag.
        b.service->toggleSpeaker();
        QVERIFY(b.service->speakerMuted());

        // A candidate for a peer without a connection is dropped, not kept.
        const QJsonObject early{{u"fromPeerId"_s, a.peerId},
                                {u"candidate"_s, u"candidate:9 1 UDP 1 10.255.0.1 9 typ host"_s},
                                {u"sdpMid"_s, u"0"_s},
                                {u"sdpMLineIndex"_s, u"0"_s}};
        QJsonObject ghost = early;
        ghost[u"fromPeerId"_s] = u"ghost"_s;
        // Sent before A's candidate on the same connection. Once that later one is counted below,
        // this one has been handled too, so the zero for "ghost" is a real result and not just an
        // early look.
        hub().send(b.peerId, u"audioIce"_s, QJsonArray{ghost});
        // B learns of A (A joined earlier); a candidate of A that comes before A's offer waits.
        AudioPeer peerA;
        peerA.peerId = a.peerId;
        // With false, B makes no offer and waits for A's. Knowing the peer is enough for B to hold
        // A's candidates back.
        testing::waitTask(b.service->addPeer(peerA, false));
        hub().send(b.peerId, u"audioIce"_s, QJsonArray{early});
        QTRY_COMPARE(b.service->pendingCandidateCount(a.peerId), 1);
        QCOMPARE(b.service->pendingCandidateCount(u"ghost"_s), 0);
        QVERIFY(!b.service->connectionOf(u"ghost"_s));

        // A joins later and offers.
        AudioPeer peerB;
        peerB.peerId = b.peerId;
        testing::waitTask(a.service->addPeer(peerB, true));
        QTRY_VERIFY_WITH_TIMEOUT(
            a.service->connectionOf(b.peerId)->connectionState() == RtcPeerConnectionState::Connected, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(
            b.service->connectionOf(a.peerId)->connectionState() == RtcPeerConnectionState::Connected, 20000);
        QVERIFY(b.service->isRemoteReady(a.peerId));
        // The queue is emptied once A's description is in place and the waiting candidate has been
        // handed on.
        QCOMPARE(b.service->pendingCandidateCount(a.peerId), 0);

        const QList<QJsonObject> offers = callsTo(u"RelaySdp"_s, a.peerId);
        QCOMPARE(offers.size(), 1);
        // keys() comes sorted, so the expected list is alphabetical, not in the order of sending.
        QCOMPARE(offers[0].keys(), (QStringList{u"meetingId"_s, u"sdp"_s, u"sdpType"_s, u"toPeerId"_s}));
        QCOMPARE(offers[0].value("meetingId"_L1).toString(), kMeeting);
        QCOMPARE(offers[0].value("toPeerId"_L1).toString(), b.peerId);
        QCOMPARE(offers[0].value("sdpType"_L1).toString(), u"offer"_s);
        QVERIFY(offers[0].value("sdp"_L1).toString().startsWith("v=0"_L1));
        const QList<QJsonObject> answers = callsTo(u"RelaySdp"_s, b.peerId);
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers[0].value("sdpType"_L1).toString(), u"answer"_s);
        const QList<QJsonObject> candidates = callsTo(u"RelayIce"_s, a.peerId);
        QVERIFY(!candidates.isEmpty());
        for (const QJsonObject& c : candidates) {
            // "sdpMLineIndex" stands before "sdpMid" because a capital L sorts before a small i.
            QCOMPARE(c.keys(), (QStringList{u"candidate"_s, u"meetingId"_s, u"sdpMLineIndex"_s, u"sdpMid"_s,
                                            u"toPeerId"_s}));
            // The service sends the line index as a number, while the candidate the test sent to B
            // carried it as the text "0" and was accepted too.
            QVERIFY(c.value("sdpMid"_L1).isString() && c.value("sdpMLineIndex"_L1).isDouble());
        }
        QVERIFY(logged(u"ice.cand"_s, u"peer="_s + b.peerId + u" type=host"_s));
        QVERIFY(logged(u"ice.recv"_s, u"peer="_s + a.peerId + u" type=host pending=true"_s));
        QVERIFY(logged(u"conn.state"_s, u"peer="_s + b.peerId + u" connected"_s));

        // A unmutes: local first, then the hub hears of it; B's poll finds A speaking.
        testing::waitTask(a.service->toggleMute());
        QVERIFY(!a.service->isMuted());
        // The service's own flag has changed by the time toggleMute ends, but the server may hear
        // of it a moment later, so this check has to wait.
        QTRY_VERIFY(!callsTo(u"UpdateMute"_s, a.peerId).isEmpty());
        QCOMPARE(callsTo(u"UpdateMute"_s, a.peerId).first(),
                 (QJsonObject{{u"meetingId"_s, kMeeting}, {u"isMuted"_s, false}}));
        // The speaking flags and levels come from this polling. It is started by hand here, where
        // neither service goes through its own join.
        a.service->_startStats();
        b.service->_startStats();
        QTRY_VERIFY_WITH_TIMEOUT(b.service->peers().value(a.peerId).speaking, 5000);
        QVERIFY(b.service->peers().value(a.peerId).level > 0.3);
        QTRY_VERIFY_WITH_TIMEOUT(a.service->speaking(), 5000);
        QVERIFY(!b.service->speaking());
        // B's speaker is off: A's voice is not played.
        QVERIFY(b.service->remoteStreamOf(a.peerId));
        // B has just found A speaking while its speaker was off, so measuring a voice does not
        // depend on playing it.
        QVERIFY2(heardRms(*b.tap, 500) < 0.005, "remote audio plays while the speaker is off");
        b.service->toggleSpeaker();
        QTRY_VERIFY_WITH_TIMEOUT(heardRms(*b.tap, 300) > 0.2, 5000);

        // A description the engine cannot take closes only that connection; A, which offered it, finds
        // it failed and offers again; B answers as before.
        const QJsonObject garbage{
            {u"fromPeerId"_s, a.peerId}, {u"sdpType"_s, u"Offer"_s}, {u"sdp"_s, u"hello"_s}};
        hub().send(b.peerId, u"audioSdp"_s, QJsonArray{garbage});
        QTRY_VERIFY(!b.service->connectionOf(a.peerId));
        QVERIFY(logged(u"sdp.FAIL"_s, u"peer="_s + a.peerId));
        // Only the connection is gone. A stays in the list of peers, and B can answer when A
        // offers again.
        QVERIFY(b.service->peers().contains(a.peerId));
        QTRY_VERIFY_WITH_TIMEOUT(logged(u"conn.FAIL"_s, u"peer="_s + b.peerId + u" relayCand=0"_s), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(b.service->connectionOf(a.peerId) &&
                                     b.service->connectionOf(a.peerId)->connectionState() ==
                                         RtcPeerConnectionState::Connected,
                                 30000);
        QVERIFY(logged(u"conn.reoffer"_s, u"peer="_s + b.peerId + u" attempt=1"_s));
        // The first offer and one repeat; A did not offer more often than needed.
        QCOMPARE(callsTo(u"RelaySdp"_s, a.peerId).size(), 2);
        // The new connection carries A's voice again.
        QTRY_VERIFY_WITH_TIMEOUT(b.service->peers().value(a.peerId).speaking, 10000);

        // Muting: no longer heard locally, level 0.
        testing::waitTask(a.service->toggleMute());
        // A's own state drops at once, without waiting for the next poll. B only learns of the
        // silence from its polling, so the check on B waits.
        QVERIFY(!a.service->speaking());
        QCOMPARE(a.service->level(), 0.0);
        QTRY_VERIFY_WITH_TIMEOUT(!b.service->peers().value(a.peerId).speaking, 5000);
    }

    void hubUrl_data()
    {
        QTest::addColumn<QString>("apiBase");
        QTest::addColumn<QString>("hub");
        QTest::newRow("api and slash")
            << u"https://org.example/api/"_s << u"https://org.example/hubs/audio-meeting"_s;
        QTest::newRow("API in capitals")
            << u"https://org.example/API"_s << u"https://org.example/hubs/audio-meeting"_s;
        QTest::newRow("several slashes")
            << u"https://org.example/tenant///"_s << u"https://org.example/tenant/hubs/audio-meeting"_s;
        // "api" goes only when it is a whole path segment; the end of "myapi" stays.
        QTest::newRow("api inside a word")
            << u"https://org.example/myapi"_s << u"https://org.example/myapi/hubs/audio-meeting"_s;
        QTest::newRow("api not at the end")
            << u"https://org.example/api/v2"_s << u"https://org.example/api/v2/hubs/audio-meeting"_s;
    }

    void hubUrl()
    {
        QFETCH(QString, apiBase);
        QFETCH(QString, hub);
        QCOMPARE(AudioMeetingService::_hubUrl(apiBase), hub);
    }

    void joinErrorText_data()
    {
        const QString microphone = QString::fromUtf8(AudioMeetingService::kMicrophoneText);
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << u"Exception: Microphone permission is required for voice."_s
                                 << microphone;
        QTest::newRow("not allowed") << u"NotAllowedError: Permission denied"_s << microphone;
        QTest::newRow("not readable") << u"NotReadableError"_s << microphone;
        QTest::newRow("capture call") << u"getUserMedia failed"_s << microphone;
        QTest::newRow("null check") << u"Null Check operator used on a null value"_s << kUnavailable;
        QTest::newRow("no connection") << u"Audio signaling unavailable — no connection."_s << kUnavailable;
        QTest::newRow("handshake") << u"Server returned handshake error: nope"_s << kUnavailable;
        QTest::newRow("time-out") << u"Invocation timeout: 'JoinAudioRoom' got no answer within 15000 ms."_s
                                  << kUnavailable;
        // Nothing is left after the "Exception:" prefix and the spaces, so the fixed text is
        // shown, the same as for an empty error.
        QTest::newRow("blank") << u"Exception:    "_s << u"Audio unavailable."_s;
        QTest::newRow("empty") << QString() << u"Audio unavailable."_s;
        // Anything else is the shared explanation of the error.
        QTest::newRow("other") << u"Exception: The meeting has ended"_s
                               << userErrorMessage(
                                      std::make_exception_ptr(std::runtime_error("The meeting has ended")));
    }

    void joinErrorText()
    {
        QFETCH(QString, error);
        QFETCH(QString, shown);
        QCOMPARE(AudioMeetingService::_joinErrorText(error), shown);
    }

    void roster_data()
    {
        QTest::addColumn<QJsonObject>("roster");
        QTest::addColumn<QStringList>("ice");
        QTest::addColumn<QString>("iceLine");
        QTest::addColumn<QStringList>("peers");
        // Follows the counts when none of the servers is a TURN server; of the rows below, only
        // the defaults lack one.
        const QString noTurn = u" NO-TURN -> cross-network will NOT relay (check deployed Vesk.Api "
                               "AudioMeeting:TurnHost/TurnSecret)"_s;
        // Five entries, of which two survive. The client itself, the empty id and the bare text
        // "p3" are skipped; the number 7 is taken as the id "7", which sorts before "p2".
        const QJsonArray others{QJsonObject{{u"peerId"_s, u"p2"_s}, {u"isMuted"_s, true}},
                                QJsonObject{{u"peerId"_s, u"self"_s}}, QJsonObject{{u"peerId"_s, u""_s}},
                                u"p3"_s, QJsonObject{{u"peerId"_s, 7}, {u"email"_s, u"x@example.org"_s}}};
        // The entry with empty urls is dropped although it has a user name, and the plain list is
        // ignored, so the total is 2 and not 3 or 4.
        QTest::newRow("detailed wins")
            << QJsonObject{{u"selfPeerId"_s, u"self"_s},
                           {u"iceServersDetailed"_s,
                            QJsonArray{
                                QJsonObject{{u"urls"_s, u"turn:t.example:3478"_s},
                                            {u"username"_s, u"u"_s},
                                            {u"credential"_s, u"c"_s}},
                                QJsonObject{{u"urls"_s, u""_s}, {u"username"_s, u"dropped"_s}},
                                QJsonObject{{u"urls"_s, u"stun:s.example:3478"_s}, {u"username"_s, u""_s}}}},
                           {u"iceServers"_s, QJsonArray{u"stun:plain.example:3478"_s}},
                           {u"existingPeers"_s, others}}
            << QStringList{u"turn:t.example:3478|u|c"_s, u"stun:s.example:3478||"_s}
            << u"total=2 turn=1 stun=1"_s << QStringList{u"7"_s, u"p2"_s};
        // An empty detailed list counts as missing and the plain one is used, with user name and
        // credential left empty.
        QTest::newRow("plain without credentials")
            << QJsonObject{{u"selfPeerId"_s, u"self"_s},
                           {u"iceServersDetailed"_s, QJsonArray{}},
                           {u"iceServers"_s, QJsonArray{u"turn:t.example:3478"_s, u"stun:s.example:3478"_s}}}
            << QStringList{u"turn:t.example:3478||"_s, u"stun:s.example:3478||"_s}
            << u"total=2 turn=1 stun=1"_s << QStringList{};
        QTest::newRow("neither: the defaults")
            << QJsonObject{{u"selfPeerId"_s, u"self"_s}, {u"existingPeers"_s, QJsonArray{u"junk"_s}}}
            << QStringList{u"stun:stun.l.google.com:19302||"_s, u"stun:stun1.l.google.com:19302||"_s}
            << u"total=2 turn=0 stun=2"_s + noTurn << QStringList{};
    }

    // The roster's ICE entries and participants, on an engine without media.
    void roster()
    {
        QFETCH(QJsonObject, roster);
        QFETCH(QStringList, ice);
        QFETCH(QString, iceLine);
        QFETCH(QStringList, peers);
        auto engine = std::make_shared<testing::FakeWebRtc>();
        const std::unique_ptr<AudioMeetingService> service = meshService(engine);
        // The roster is applied directly, without a join or a hub connection.
        testing::waitTask(service->_applyRoster(roster));
        QStringList entries;
        for (const RtcIceServer& server : service->iceServers())
            entries << server.urls + u'|' + server.username + u'|' + server.credential;
        QCOMPARE(entries, ice);
        QVERIFY(logged(u"ice.servers"_s, iceLine));
        QCOMPARE(service->selfPeerId(), u"self"_s);
        QCOMPARE(service->peers().keys(), peers);
        // The later joiner offers to each of them, on connections made with those entries.
        QCOMPARE(engine->connections.size(), peers.size());
        for (const QString& id : peers)
            QVERIFY(service->connectionOf(id));
        if (!peers.isEmpty()) {
            QVERIFY(service->peers().value(u"p2"_s).isMuted);
            QCOMPARE(service->peers().value(u"7"_s).email, u"x@example.org"_s);
        }
    }

    // Two clients in one room: joining, the voice both ways, mute, a dropped and a closed connection,
    // Retry, and a leave the server never acknowledges.
    void meshLifecycleOverTheRoom()
    {
        hub().setAcceptedTokens({kToken});
        Voice a = voice(440.0);
        Voice b = voice(550.0);
        QCOMPARE(audioConnStateText(a.service->state()), u"AudioConnState.idle"_s);

        QList<AudioConnState> seen;
        // `changed` may also come for things other than the state, so the same state can appear
        // several times. The checks below look only at the first and the last entry.
        connect(a.service.get(), &AudioMeetingService::changed, this, [&] { seen << a.service->state(); });
        testing::waitTask(a.service->join(kMeeting, u"Dana Reyes"_s, u"day-1"_s));
        QCOMPARE(a.service->state(), AudioConnState::connected);
        QVERIFY(a.service->joined());
        QVERIFY(seen.startsWith(AudioConnState::connecting));
        QCOMPARE(seen.last(), AudioConnState::connected);
        QVERIFY(!a.service->lastError());
        const QString aId = a.service->selfPeerId();
        QCOMPARE(hub().accessToken(aId), kToken);
        QCOMPARE(hub().transport(aId), HubServer::Transport::WebSockets);
        // The whole object is compared, so an extra or renamed field in the join request fails
        // too.
        QCOMPARE(joinsFrom(aId).first().arguments.first().toObject(),
                 (QJsonObject{{u"meetingId"_s, kMeeting},
                              {u"sessionDayId"_s, u"day-1"_s},
                              {u"displayName"_s, u"Dana Reyes"_s}}));
        QVERIFY(logged(u"join.ok"_s, u"meeting=m-41 selfPeer="_s + aId + u" peers=0 ice=2"_s));
        // A second join while joined does nothing.
        testing::waitTask(a.service->join(kMeeting, u"Dana Reyes"_s, u"day-1"_s));
        QCOMPARE(joinsFrom(aId).size(), 1);

        testing::waitTask(b.service->join(kMeeting, u"Sam Ortiz"_s, u"day-1"_s));
        const QString bId = b.service->selfPeerId();
        // B has A from the roster as soon as its join ends. A hears of B through an event from the
        // hub, so the next check polls.
        QCOMPARE(b.service->peers().keys(), QStringList{aId});
        QTRY_COMPARE(a.service->peers().keys(), QStringList{bId});
        QVERIFY(logged(u"peer.joined"_s, u"peer="_s + bId + u" self=false"_s));
        // The later joiner offers.
        QTRY_COMPARE(callsTo(u"RelaySdp"_s, bId).value(0).value("sdpType"_L1).toString(), u"offer"_s);
        QTRY_COMPARE(callsTo(u"RelaySdp"_s, aId).value(0).value("sdpType"_L1).toString(), u"answer"_s);

        testing::waitTask(a.service->toggleMute());
        testing::waitTask(b.service->toggleMute());
        QTRY_VERIFY(!b.service->peers().value(aId).isMuted);
        QTRY_VERIFY(!a.service->peers().value(bId).isMuted);
        // The tones are 110 Hz apart and the tolerance is 5 Hz, so a client that heard its own
        // tone would fail: A must hear 550 and B 440.
        QVERIFY(std::abs(testing::hearTone(*a.tap, 550.0, 20) - 550.0) <= 5.0);
        QVERIFY(std::abs(testing::hearTone(*b.tap, 440.0, 20) - 440.0) <= 5.0);

        // A mutes: B sees it and hears nothing of A within a second.
        testing::waitTask(a.service->toggleMute());
        QTRY_VERIFY(b.service->peers().value(aId).isMuted);
        QVERIFY(!b.service->peers().value(aId).speaking);
        QVERIFY(testing::within(
            *b.tap, 1, [](const std::vector<float>& s) { return testing::rms(s) < 0.01; }, 300));
        // Unmuted again, because the checks after the reconnect need to hear A's tone.
        testing::waitTask(a.service->toggleMute());

        // The connection drops: A reconnects, joins the room again and offers to B again.
        hub().dropConnection(aId);
        // Both halves are needed: an empty id also differs from the old one, but it would not yet
        // be a finished reconnect.
        QTRY_VERIFY_WITH_TIMEOUT(a.service->selfPeerId() != aId && !a.service->selfPeerId().isEmpty(), 15000);
        const QString aId2 = a.service->selfPeerId();
        QCOMPARE(joinsFrom(aId2).size(), 1);
        QCOMPARE(a.service->state(), AudioConnState::connected);
        // The list must be exactly the new id. If the old one were still there, B would show A
        // twice.
        QTRY_COMPARE(b.service->peers().keys(), QStringList{aId2});
        QTRY_COMPARE(a.service->peers().keys(), QStringList{bId});
        QVERIFY(std::abs(testing::hearTone(*b.tap, 440.0, 20) - 440.0) <= 5.0);
        QVERIFY(std::abs(testing::hearTone(*a.tap, 550.0, 20) - 550.0) <= 5.0);

        // Closed for good: nothing is heard any more, so the mesh is released and Retry joins again.
        hub().closeConnection(aId2, u"Server is shutting down."_s);
        // Unlike the dropped connection above, this one is not rebuilt by the service; it stays
        // failed until join is called again.
        QTRY_COMPARE(a.service->state(), AudioConnState::failed);
        QVERIFY(!a.service->joined());
        QCOMPARE(a.service->lastError(), kUnavailable);
        QVERIFY(a.service->peers().isEmpty());
        QVERIFY(!a.service->localStream());
        QTRY_VERIFY(b.service->peers().isEmpty());
        testing::waitTask(a.service->join(kMeeting, u"Dana Reyes"_s, u"day-1"_s));
        QCOMPARE(a.service->state(), AudioConnState::connected);
        const QString aId3 = a.service->selfPeerId();
        QTRY_COMPARE(b.service->peers().keys(), QStringList{aId3});
        QVERIFY(std::abs(testing::hearTone(*a.tap, 550.0, 20) - 550.0) <= 5.0);

        // B leaves while the server never answers "LeaveAudioRoom": leave returns at once.
        _room->setLeaveUnanswered(true);
        QElapsedTimer leaving;
        leaving.start();
        testing::waitTask(b.service->leave(), 2s);
        QCOMPARE(b.service->state(), AudioConnState::idle);
        QVERIFY(!b.service->joined());
        QVERIFY(b.service->peers().isEmpty());
        // A sees B go even though B's leave call gets no answer.
        QTRY_VERIFY(a.service->peers().isEmpty());
        QVERIFY(!a.service->connectionOf(bId));
        // The released connection closes later; B stays idle.
        QTRY_VERIFY_WITH_TIMEOUT(!hub().connectionIds().contains(bId), 8000);
        // Gives a late close event time to arrive, so that a wrong change from idle to failed
        // would show up in the next check.
        QTest::qWait(200);
        QCOMPARE(b.service->state(), AudioConnState::idle);
        a.service->dispose();
        QTRY_COMPARE(hub().connectionCount(), 0);
    }

    // "null check" start failures: four WebSockets attempts 120 ms apart, then long polling.
    void startRetriesNullCheckThenLongPolling()
    {
        QList<qint64> negotiated;
        QElapsedTimer clock;
        clock.start();
        // The error stays set until the fifth negotiation is seen. It is cleared before that
        // connection's handshake, so the fifth attempt is the first that can succeed.
        hub().setHandshakeError(u"Null Check operator used on a null value"_s);
        connect(_server.get(), &TestOrgServer::requestReceived, this, [&](const RecordedRequest& request) {
            if (!request.path.endsWith("/negotiate"_L1))
                return;
            negotiated << clock.elapsed();
            if (negotiated.size() == 5)
                hub().setHandshakeError({});
        });
        auto engine = std::make_shared<testing::FakeWebRtc>();
        const std::unique_ptr<AudioMeetingService> service = meshService(engine);
        testing::waitTask(service->join(kMeeting, u"Dana Reyes"_s, u"day-1"_s));
        QCOMPARE(service->state(), AudioConnState::connected);
        QCOMPARE(negotiated.size(), 5);
        // Covers the pauses before attempts 2, 3 and 4. The step to long polling is counted but
        // not timed. The limit of 110 ms leaves 10 ms of slack below the 120 ms pause.
        for (int i = 1; i < 4; ++i)
            QVERIFY2(negotiated[i] - negotiated[i - 1] >= 110, "the attempts came without the pause");
        QCOMPARE(hub().transport(service->selfPeerId()), HubServer::Transport::LongPolling);
    }

    void webSocketsRefusedFallsBackToLongPolling()
    {
        // The refusal concerns the transport alone, so the same join must still end connected.
        hub().setWebSocketsRefused(true);
        auto engine = std::make_shared<testing::FakeWebRtc>();
        const std::unique_ptr<AudioMeetingService> service = meshService(engine);
        testing::waitTask(service->join(kMeeting, u"Dana Reyes"_s, u"day-1"_s));
        QCOMPARE(service->state(), AudioConnState::connected);
        QCOMPARE(hub().transport(service->selfPeerId()), HubServer::Transport::LongPolling);
    }

    // Failures end in `failed` with the user's text, everything released.
    void joinFailures()
    {
        // The server keeps the roster to itself for 15 s.
        {
            // Declared before the service, which holds a plain pointer to it, so that the clock is
            // destroyed last.
            ManualClock clock;
            _room->setJoinUnanswered(true);
            auto engine = std::make_shared<testing::FakeWebRtc>();
            const std::unique_ptr<AudioMeetingService> service = meshService(engine, &clock);
            startJoin(*service);
            QCOMPARE(service->state(), AudioConnState::connecting);
            // A second join while connecting does nothing.
            startJoin(*service);
            // The server has the join request by now, so the wait for its answer is under way
            // before the clock moves.
            QTRY_COMPARE(_room->members(kMeeting).size(), 1);
            // A ping after the start: from then on the connection waits 30 s for the server, not 8 s.
            hub().setPingInterval(100ms);
            // Real time for pings to arrive; the manual clock stands still meanwhile.
            QTest::qWait(300);
            // One second short of the limit: the join must still be waiting. The short real wait
            // lets anything that has fallen due run before the state is read.
            clock.advance(14s);
            QTest::qWait(50);
            QCOMPARE(service->state(), AudioConnState::connecting);
            clock.advance(1s);
            // Up to 100 rounds, each giving events 20 ms of real time and moving the manual clock
            // by 100 ms. It ends as soon as the state is `failed`; if it never is, the check below
            // reports it.
            for (int i = 0; i < 100 && service->state() != AudioConnState::failed; ++i) {
                QTest::qWait(20);
                clock.advance(100ms);
            }
            QCOMPARE(service->state(), AudioConnState::failed);
            QCOMPARE(service->lastError(), kUnavailable);
            QVERIFY(!service->joined());
            QVERIFY(!service->localStream());
            QVERIFY(logged(u"join.FAIL"_s, u"Invocation timeout"_s));
            // The connection is let go, at most 3 s after.
            clock.advance(3s);
            QTRY_COMPARE(hub().connectionCount(), 0);
            // One call although startJoin ran twice: the second join was ignored while the first
            // was connecting.
            QCOMPARE(hub().invocations(u"JoinAudioRoom"_s).size(), 1);
            _room->setJoinUnanswered(false);
        }
        // The microphone refused for good.
        {
            auto engine = std::make_shared<testing::FakeWebRtc>();
            AudioMeetingService::Platform platform;
            auto permissions = std::make_shared<testing::FakePermissions>();
            permissions->answer = PermissionStatus::PermanentlyDenied;
            platform.permissions = permissions;
            // No clock is passed here: the refusal ends the join without any deadline.
            const std::unique_ptr<AudioMeetingService> service = meshService(engine, nullptr, platform);
            testing::waitTask(service->join(kMeeting, u"Dana Reyes"_s, u"day-1"_s));
            QCOMPARE(service->state(), AudioConnState::failed);
            QVERIFY(service->micPermanentlyDenied());
            QCOMPARE(service->lastError(), QString::fromUtf8(AudioMeetingService::kMicrophoneText));
            QVERIFY(logged(u"join.FAIL"_s, u"Microphone permission is required for voice."_s));
            // Nothing reached the server.
            QCOMPARE(hub().invocations(u"JoinAudioRoom"_s).size(), 1);
        }
    }

    // The recorder starts by itself only while the organisation shows its switch; leave uploads the
    // last chunk, and the manual control works either way.
    void recordingAtJoin()
    {
        AiRecordingRoutes& routes = AiRecordingRoutes::install(*_server);
        _server->setAcceptedTokens({kToken});
        // Shared by all three services below, so `starts` counts recordings across the whole test.
        auto microphone = std::make_shared<testing::FileAudioRecorder>();
        bool panelShown = false;
        AudioMeetingService::Platform platform;
        platform.audioRecorder = microphone;
        // Reads the local variable each time it is asked, so setting panelShown later changes the
        // answer for services made from the same platform.
        platform.recordingPanelShown = [&panelShown] { return panelShown; };
        // Meeting recording is on, so in the first part only the hidden panel keeps the recorder
        // from starting.
        LegacyRecorderSettings::instance().recordMeetingsEnabled = true;
        LegacyRecorderSettings::instance().recordingLanguage = u"en"_s;

        auto engine = std::make_shared<testing::FakeWebRtc>();
        const std::unique_ptr<AudioMeetingService> hidden = meshService(engine, nullptr, platform);
        testing::waitTask(hidden->join(kMeeting, u"Dana Reyes"_s, u"day-1"_s));
        QCOMPARE(hidden->state(), AudioConnState::connected);
        QVERIFY(!hidden->recording());
        QVERIFY(microphone->starts.isEmpty());
        // By hand it records whatever the automatic switch says.
        testing::waitTask(hidden->startRecording());
        QVERIFY(hidden->recording());
        QVERIFY(logged(u"manual.start"_s, u"recording=true"_s, u"record"_s));
        hidden->stopRecording();
        QVERIFY(!hidden->recording());
        QVERIFY(logged(u"manual.stop"_s, u"uploading track"_s, u"record"_s));
        // stopRecording returns before the upload is done, so its arrival is polled for.
        QTRY_COMPARE(routes.uploads().size(), 1);
        testing::waitTask(hidden->leave());

        panelShown = true;
        const std::unique_ptr<AudioMeetingService> shown = meshService(engine, nullptr, platform);
        testing::waitTask(shown->join(kMeeting, u"Dana Reyes"_s, u"day-1"_s));
        QVERIFY(shown->recording());
        QVERIFY(shown->recorder());
        // The manual start and the automatic one at this join.
        QCOMPARE(microphone->starts.size(), 2);
        testing::waitTask(shown->leave());
        QVERIFY(!shown->recording());
        QTRY_COMPARE(routes.uploads().size(), 2);
        const AiRecordingRoutes::Upload last = routes.uploads().last();
        QCOMPARE(last.query.queryItemValue(u"language"_s), u"en"_s);
        // The name is percent-encoded in the address, so it has to be decoded fully to get its
        // space back. In the file name checked next the space is left out: "DanaReyes".
        QCOMPARE(last.query.queryItemValue(u"speakerName"_s, QUrl::FullyDecoded), u"Dana Reyes"_s);
        QVERIFY(last.fileName.startsWith("meetingrec_DanaReyes_"_L1));
        QCOMPARE(last.bytes.size(), microphone->bytes);

        // Switched off on the diagnostics page: no recorder at join.
        LegacyRecorderSettings::instance().recordMeetingsEnabled = false;
        const std::unique_ptr<AudioMeetingService> off = meshService(engine, nullptr, platform);
        testing::waitTask(off->join(kMeeting, u"Dana Reyes"_s, u"day-1"_s));
        QVERIFY(!off->recording());
        QCOMPARE(microphone->starts.size(), 2);
    }

    // The meeting ends while the upload hangs: the flush gives up after 15 s.
    void flushGivesUp()
    {
        AiRecordingRoutes::install(*_server);
        _server->setAcceptedTokens({kToken});
        // The server takes the upload request but never answers it, so only the service's own
        // deadline can end the flush.
        _server->setFault("POST", u"/api/meetings/{id}/ai-recording-tracks"_s, RouteFault::neverAnswer());
        ManualClock clock;
        auto microphone = std::make_shared<testing::FileAudioRecorder>();
        AudioMeetingService::Platform platform;
        platform.audioRecorder = microphone;
        auto engine = std::make_shared<testing::FakeWebRtc>();
        const std::unique_ptr<AudioMeetingService> service = meshService(engine, &clock, platform);
        // A meeting id is enough to record by hand: the service has neither joined nor been given
        // a peer id.
        service->setMeeting(kMeeting, {});
        testing::waitTask(service->startRecording());
        QVERIFY(service->recording());
        bool flushed = false;
        // The pointers are parameters and not captures: a coroutine copies its parameters into its
        // own frame, while the captures would vanish with the temporary lambda at the end of this
        // statement, before the flush is over.
        spawn([](AudioMeetingService* service, bool* flushed) -> QCoro::Task<> {
            co_await service->stopAndFlushRecording();
            *flushed = true;
        }(service.get(), &flushed));
        // Recording is off as soon as the flush begins, although the upload is still open.
        QVERIFY(!service->recording());
        // The clock may move only once the upload is hanging at the server; otherwise the test
        // would not show that the flush gives up on a started request.
        QVERIFY(_server->waitForRequest("POST", u"/api/meetings/{id}/ai-recording-tracks"_s));
        clock.advance(14s);
        QTest::qWait(50);
        QVERIFY(!flushed);
        // 14 s and 1 s make the full 15 s. The flush must end now, with the request still
        // unanswered.
        clock.advance(1s);
        QTRY_VERIFY(flushed);
    }
};

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::TstAudioMeetingService)
#include "tst_audio_meeting_service.moc"
