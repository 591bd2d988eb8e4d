#include "audio_measure.h"
#include "core/diag/diag_log.h"
#include "core/network/signalr/hub_connection.h"
#include "core/platform/preference_store.h"
#include "features/media/audio_meeting_service.h"
#include "gst_web_rtc.h"
#include "org_server/test_org_server.h"
#include "task_wait.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

const QString kHubPath = u"/hubs/audio-meeting"_s;
const QString kMeeting = u"m-41"_s;

// The real engine, with a steady tone in place of the microphone.
class ToneEngine : public GstWebRtc {
public:
    explicit ToneEngine(double frequency) : _frequency(frequency) {}
    QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(AudioCaptureConstraints) override
    {
        const SyntheticAudio tone{SyntheticAudio::Kind::Tone, _frequency, 0.5};
        const AudioCaptureConstraints off{false, false, false, false, {}};
        co_return co_await createSyntheticStream(tone, off);
    }

private:
    double _frequency;
};

double heardRms(PlayoutTap& tap, int ms)
{
    return testing::rms(testing::listen(tap, ms));
}

bool logged(const QString& event, const QString& detailPart = {})
{
    for (const QString& line : DiagLog::instance().lines()) {
        if (line.contains("[audio]"_L1) && line.contains(event) && line.contains(detailPart))
            return true;
    }
    return false;
}

struct Participant {
    std::shared_ptr<ToneEngine> engine;
    std::shared_ptr<PlayoutTap> tap;
    std::unique_ptr<HubConnection> hub;
    std::unique_ptr<AudioMeetingService> service;
    QString peerId;
};

} // namespace

class TstAudioMeetingService : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestOrgServer> _server;
    QTemporaryDir _dir;
    QList<HubInvocation> _calls;

    HubServer& hub() { return _server->hub(kHubPath); }

    QList<QJsonObject> callsTo(const QString& target, const QString& from) const
    {
        QList<QJsonObject> found;
        for (const HubInvocation& call : _calls) {
            if (call.target == target && call.connectionId == from)
                found << call.arguments.first().toObject();
        }
        return found;
    }

    void join(Participant& p, double tone)
    {
        p.engine = std::make_shared<ToneEngine>(tone);
        p.tap = p.engine->tapPlayout();
        HubConnectionOptions options;
        options.url = _server->url(kHubPath);
        options.accessTokenFactory = []() -> QCoro::Task<QString> { co_return QString(); };
        p.hub = std::make_unique<HubConnection>(options);
        testing::waitTask(p.hub->start());
        p.peerId = p.hub->connectionId();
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

    void leave(Participant& p)
    {
        if (p.service)
            p.service->dispose();
        if (p.hub)
            testing::waitTask(p.hub->stop());
        p.service.reset();
        p.hub.reset();
    }

private Q_SLOTS:
    void init()
    {
        _server = std::make_unique<TestOrgServer>();
        _calls.clear();
        DiagLog::instance().clear();
        connect(&hub(), &HubServer::invocationReceived, this,
                [this](const HubInvocation& invocation) { _calls << invocation; });
        // The server relays descriptions and candidates to the named peer, as "audioSdp" / "audioIce"
        // from the sender.
        const auto relay = [this](const QString& event, const QStringList& keys) {
            return [this, event, keys](const QJsonArray& arguments, const QString& from) {
                const QJsonObject in = arguments.first().toObject();
                QJsonObject out{{u"fromPeerId"_s, from}};
                for (const QString& key : keys)
                    out.insert(key, in.value(key));
                hub().send(in.value("toPeerId"_L1).toString(), event, QJsonArray{out});
                return QJsonValue();
            };
        };
        hub().onInvoke(u"RelaySdp"_s, relay(u"audioSdp"_s, {u"sdpType"_s, u"sdp"_s}));
        hub().onInvoke(u"RelayIce"_s,
                       relay(u"audioIce"_s, {u"candidate"_s, u"sdpMid"_s, u"sdpMLineIndex"_s}));
        hub().onInvoke(u"UpdateMute"_s, [](const QJsonArray&, const QString&) { return QJsonValue(); });
    }

    void cleanup() { _server.reset(); }

    void meshCarriesVoiceOverTheHub()
    {
        Participant a, b;
        auto done = qScopeGuard([&] {
            leave(a);
            leave(b);
        });
        join(a, 440.0);
        join(b, 660.0);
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
        hub().send(b.peerId, u"audioIce"_s, QJsonArray{ghost});
        // B learns of A (A joined earlier); a candidate of A that comes before A's offer waits.
        AudioPeer peerA;
        peerA.peerId = a.peerId;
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
        QCOMPARE(b.service->pendingCandidateCount(a.peerId), 0);

        const QList<QJsonObject> offers = callsTo(u"RelaySdp"_s, a.peerId);
        QCOMPARE(offers.size(), 1);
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
            QCOMPARE(c.keys(), (QStringList{u"candidate"_s, u"meetingId"_s, u"sdpMLineIndex"_s, u"sdpMid"_s,
                                            u"toPeerId"_s}));
            QVERIFY(c.value("sdpMid"_L1).isString() && c.value("sdpMLineIndex"_L1).isDouble());
        }
        QVERIFY(logged(u"ice.cand"_s, u"peer="_s + b.peerId + u" type=host"_s));
        QVERIFY(logged(u"ice.recv"_s, u"peer="_s + a.peerId + u" type=host pending=true"_s));
        QVERIFY(logged(u"conn.state"_s, u"peer="_s + b.peerId + u" connected"_s));

        // A unmutes: local first, then the hub hears of it; B's poll finds A speaking.
        testing::waitTask(a.service->toggleMute());
        QVERIFY(!a.service->isMuted());
        QTRY_VERIFY(!callsTo(u"UpdateMute"_s, a.peerId).isEmpty());
        QCOMPARE(callsTo(u"UpdateMute"_s, a.peerId).first(),
                 (QJsonObject{{u"meetingId"_s, kMeeting}, {u"isMuted"_s, false}}));
        a.service->_startStats();
        b.service->_startStats();
        QTRY_VERIFY_WITH_TIMEOUT(b.service->peers().value(a.peerId).speaking, 5000);
        QVERIFY(b.service->peers().value(a.peerId).level > 0.3);
        QTRY_VERIFY_WITH_TIMEOUT(a.service->speaking(), 5000);
        QVERIFY(!b.service->speaking());
        // B's speaker is off: A's voice is not played.
        QVERIFY(b.service->remoteStreamOf(a.peerId));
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
        QVERIFY(b.service->peers().contains(a.peerId));
        QTRY_VERIFY_WITH_TIMEOUT(logged(u"conn.FAIL"_s, u"peer="_s + b.peerId + u" relayCand=0"_s), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(b.service->connectionOf(a.peerId) &&
                                     b.service->connectionOf(a.peerId)->connectionState() ==
                                         RtcPeerConnectionState::Connected,
                                 30000);
        QVERIFY(logged(u"conn.reoffer"_s, u"peer="_s + b.peerId + u" attempt=1"_s));
        QCOMPARE(callsTo(u"RelaySdp"_s, a.peerId).size(), 2);
        // The new connection carries A's voice again.
        QTRY_VERIFY_WITH_TIMEOUT(b.service->peers().value(a.peerId).speaking, 10000);

        // Muting: no longer heard locally, level 0.
        testing::waitTask(a.service->toggleMute());
        QVERIFY(!a.service->speaking());
        QCOMPARE(a.service->level(), 0.0);
        QTRY_VERIFY_WITH_TIMEOUT(!b.service->peers().value(a.peerId).speaking, 5000);
    }
};

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::TstAudioMeetingService)
#include "tst_audio_meeting_service.moc"
