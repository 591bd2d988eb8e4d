#include "audio_measure.h"
#include "core/network/signalr/hub_connection.h"
#include "core/platform/preference_store.h"
#include "features/media/audio_meeting_service.h"
#include "gst_web_rtc.h"
#include "node_peer.h"
#include "org_server/audio_room.h"
#include "org_server/test_org_server.h"
#include "task_wait.h"
#include "test_paths.h"
#include "tone_engine.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

const QString kPeers = u"audio_mesh"_s;
const QString kMeeting = u"m-mesh"_s;
const QString kToken = u"mesh-token"_s;

using testing::ToneEngine;

struct Client {
    std::shared_ptr<ToneEngine> engine;
    std::shared_ptr<PlayoutTap> tap;
    std::unique_ptr<AudioMeetingService> service;
};

} // namespace

// Two clients and a participant under Node in one room of the test organisation server.
class AudioMeshConformanceTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _dir;

    Client client(TestOrgServer& server, double tone, const QString& name)
    {
        Client c;
        c.engine = std::make_shared<ToneEngine>(tone);
        c.tap = c.engine->tapPlayout();
        AudioMeetingService::Platform platform;
        platform.engine = c.engine;
        platform.preferences = std::make_shared<PreferenceStore>(_dir.filePath(name + u".ini"_s));
        c.service = std::make_unique<AudioMeetingService>(
            server.baseUrl().toString() + u"/api"_s, []() -> QCoro::Task<QString> { co_return kToken; },
            platform);
        c.service->setLocalAddresses({u"127.0.0.1"_s});
        testing::waitTask(c.service->join(kMeeting, name, u"day-1"_s));
        return c;
    }

    // What the peer heard of each participant over `ms`.
    QJsonObject peerHears(NodePeer& peer, int ms = 1500)
    {
        const int before = int(peer.events(u"measured"_s).size());
        peer.send({{u"type"_s, u"measure"_s}, {u"ms"_s, ms}});
        if (!peer.waitFor(u"measured"_s, before + 1, ms + 5000))
            return {};
        return peer.events(u"measured"_s).last().value("peers"_L1).toObject();
    }

    bool peerHearsTone(NodePeer& peer, const QString& peerId, double hz, int seconds = 20)
    {
        const QDeadlineTimer deadline(seconds * 1000);
        do {
            const QJsonObject heard = peerHears(peer).value(peerId).toObject();
            if (std::abs(heard.value("frequency"_L1).toDouble() - hz) <= 5.0)
                return true;
        } while (!deadline.hasExpired());
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString problem;
        if (NodePeer::modulesDir(kPeers, u"@roamhq/wrtc"_s, &problem).isEmpty() ||
            NodePeer::modulesDir(kPeers, u"@microsoft/signalr"_s, &problem).isEmpty())
            QFAIL(qPrintable(problem));
    }

    void threeParticipants()
    {
        TestOrgServer server;
        server.hub(QString::fromLatin1(AudioRoomHandler::kPath)).setAcceptedTokens({kToken});
        AudioRoomHandler& room =
            AudioRoomHandler::install(server.hub(QString::fromLatin1(AudioRoomHandler::kPath)));

        Client a = client(server, 440.0, u"Dana"_s);
        NodePeer peer(kPeers, testing::testPath("PEER_SCRIPT"),
                      {server.url(QString::fromLatin1(AudioRoomHandler::kPath)).toString(), kToken, kMeeting,
                       u"Node colleague"_s, u"660"_s, u"0.5"_s});
        QVERIFY2(peer.waitFor(u"joined"_s), peer.transcript().constData());
        const QString peerId = peer.events(u"joined"_s).first().value("selfPeerId"_L1).toString();
        Client b = client(server, 440.0, u"Sam"_s);
        QCOMPARE(b.service->state(), AudioConnState::connected);
        QCOMPARE(room.members(kMeeting).size(), 3);
        // The later joiner offers to both who were there.
        QCOMPARE(b.service->peers().size(), 2);
        QTRY_COMPARE(a.service->peers().size(), 2);
        const QString aId = a.service->selfPeerId();
        const QString bId = b.service->selfPeerId();
        for (Client* c : {&a, &b})
            testing::waitTask(c->service->toggleMute());

        // The peer hears each client on its own connection.
        QVERIFY2(peerHearsTone(peer, aId, 440.0), peer.transcript().right(2000).constData());
        QVERIFY(peerHearsTone(peer, bId, 440.0));

        // The peer mutes: both clients learn of it; B hears A alone.
        peer.send({{u"type"_s, u"mute"_s}, {u"muted"_s, true}});
        QTRY_VERIFY(a.service->peers().value(peerId).isMuted && b.service->peers().value(peerId).isMuted);
        const double bHeard = testing::hearTone(*b.tap, 440.0, 20);
        QVERIFY2(std::abs(bHeard - 440.0) <= 5.0, qPrintable(u"B heard %1 Hz"_s.arg(bHeard)));
        // B mutes too: A hears nothing within a second.
        testing::waitTask(b.service->toggleMute());
        QTRY_VERIFY(a.service->peers().value(bId).isMuted);
        QVERIFY(testing::within(
            *a.tap, 1, [](const std::vector<float>& s) { return testing::rms(s) < 0.01; }, 300));

        // The peer speaks again: A hears it while B is muted, B hears it while A is.
        peer.send({{u"type"_s, u"mute"_s}, {u"muted"_s, false}});
        QTRY_VERIFY(!a.service->peers().value(peerId).isMuted);
        const double aHeard = testing::hearTone(*a.tap, 660.0, 20);
        QVERIFY2(std::abs(aHeard - 660.0) <= 5.0, qPrintable(u"A heard %1 Hz"_s.arg(aHeard)));
        testing::waitTask(b.service->toggleMute());
        testing::waitTask(a.service->toggleMute());
        const double bHeardPeer = testing::hearTone(*b.tap, 660.0, 20);
        QVERIFY2(std::abs(bHeardPeer - 660.0) <= 5.0, qPrintable(u"B heard %1 Hz"_s.arg(bHeardPeer)));
        testing::waitTask(a.service->toggleMute());

        // The peer offers A again with a second track and sends on it at once: A keeps running.
        peer.send({{u"type"_s, u"retone"_s}, {u"peerId"_s, aId}, {u"hz"_s, 880}});
        QVERIFY2(peer.waitFor(u"retoned"_s), peer.transcript().right(2000).constData());
        QTest::qWait(2000);
        QCOMPARE(a.service->state(), AudioConnState::connected);
        QVERIFY(a.service->connectionOf(peerId));
        QVERIFY(peerHearsTone(peer, aId, 440.0));

        // The peer leaves: its connections close, each client knows one participant less.
        const auto connectionToPeer = a.service->connectionOf(peerId);
        peer.send({{u"type"_s, u"leave"_s}});
        QVERIFY(peer.waitForExit());
        QTRY_COMPARE(a.service->peers().size(), 1);
        QTRY_COMPARE(b.service->peers().size(), 1);
        QVERIFY(!a.service->connectionOf(peerId));
        QCOMPARE(connectionToPeer->connectionState(), RtcPeerConnectionState::Closed);
        // The two clients still hear each other.
        QVERIFY(std::abs(testing::hearTone(*a.tap, 440.0, 20) - 440.0) <= 5.0);

        // Leaving says goodbye in the background; the connections go once it is said.
        const QPointer<HubConnection> hubs[] = {a.service->hub(), b.service->hub()};
        QVERIFY(hubs[0] && hubs[1]);
        testing::waitTask(a.service->leave());
        testing::waitTask(b.service->leave());
        QTRY_VERIFY(room.members(kMeeting).isEmpty());
        QTRY_VERIFY(!hubs[0] && !hubs[1]);
    }
};

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::AudioMeshConformanceTest)
#include "tst_audio_mesh_conformance.moc"
