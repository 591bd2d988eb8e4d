#include "core/platform/preference_store.h"
#include "features/media/live_media_controller.h"
#include "livekit_room.h"
#include "scripted_livekit_server.h"
#include "task_wait.h"
#include "tone_engine.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

using testing::ToneEngine;

QStringList identities(const LiveMediaController& controller)
{
    QStringList found;
    for (const std::shared_ptr<RoomParticipant>& p : controller.participants())
        found << p->identity;
    found.sort();
    return found;
}

} // namespace

// Two controllers of this application in one room of the scripted media server, which passes data
// packets between participants as a media server does.
class LiveMediaConformanceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void twoControllersShareARoom();
    void losingTheServerFailsTheController();

private:
    std::unique_ptr<LiveMediaController> _make(const testing::ScriptedServer& server, const QString& identity,
                                               const QString& name, ReconnectPolicy policy = {});

    QTemporaryDir _dir;
    std::shared_ptr<ToneEngine> _engine = std::make_shared<ToneEngine>();
};

void LiveMediaConformanceTest::initTestCase()
{
    QString problem;
    if (NodePeer::modulesDir(testing::kPeers, u"@livekit/protocol"_s, &problem).isEmpty())
        QFAIL(qPrintable(problem));
}

std::unique_ptr<LiveMediaController> LiveMediaConformanceTest::_make(const testing::ScriptedServer& server,
                                                                     const QString& identity,
                                                                     const QString& name,
                                                                     ReconnectPolicy policy)
{
    LiveMediaController::Options options;
    options.chatEnabled = true;
    const VideoTokenInfo token{
        server.url(),
        testing::mintLiveKitToken({testing::kApiKey, testing::kApiSecret, identity, name, u"board"_s}),
        u"board"_s, false};
    options.tokenFetcher = [token]() -> QCoro::Task<std::optional<VideoTokenInfo>> {
        const std::optional<VideoTokenInfo> answer = token;
        co_return answer;
    };
    LiveMediaController::Platform platform;
    platform.rooms = std::make_shared<LiveKitRooms>(_engine, policy);
    platform.engine = _engine;
    platform.preferences = std::make_shared<PreferenceStore>(_dir.filePath(identity + u".ini"_s));
    platform.syntheticMicrophone = SyntheticAudio{SyntheticAudio::Kind::Tone, 440.0, 0.5};
    platform.localAddresses = {u"127.0.0.1"_s};
    return std::make_unique<LiveMediaController>(u"c-1"_s, nullptr, std::move(options), platform);
}

void LiveMediaConformanceTest::twoControllersShareARoom()
{
    testing::ScriptedServer server({{u"toneHz"_s, 0}});
    QVERIFY2(server.start(), server.transcript());
    const auto chair = _make(server, u"amira"_s, u"Amira Haddad"_s);
    const auto member = _make(server, u"bilal"_s, u"Bilal Karim"_s);
    int mutedByHost = 0;
    member->onMutedByHost = [&mutedByHost] { ++mutedByHost; };

    testing::waitTask(chair->connect(), 60s);
    testing::waitTask(member->toggleMic(), 60s);
    QCOMPARE(chair->state(), LiveMediaState::connected);
    QCOMPARE(member->state(), LiveMediaState::connected);
    QVERIFY(member->micOn());
    QTRY_COMPARE_WITH_TIMEOUT(identities(*chair), (QStringList{u"amira"_s, u"bilal"_s}), 10000);
    QCOMPARE(identities(*member), (QStringList{u"amira"_s, u"bilal"_s}));

    // A chat line reaches the other controller under its sender's name.
    QTRY_VERIFY_WITH_TIMEOUT(!server
                                  .where(u"ice"_s,
                                         [](const QJsonObject& e) {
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
    QTRY_VERIFY_WITH_TIMEOUT(!member->micOn(), 10000);
    QCOMPARE(mutedByHost, 1);

    // The member hangs up: the chair learns it at once.
    testing::waitTask(member->sendBye(), 10s);
    QTRY_VERIFY_WITH_TIMEOUT(chair->peerHungUp(), 10000);

    testing::waitTask(member->leave());
    QTRY_COMPARE_WITH_TIMEOUT(identities(*chair), QStringList{u"amira"_s}, 10000);
    testing::waitTask(chair->leave());
    QTRY_COMPARE(server.signalling(u"request"_s, u"leave"_s).size(), 2);
    member->dispose();
    chair->dispose();
}

void LiveMediaConformanceTest::losingTheServerFailsTheController()
{
    ReconnectPolicy quick;
    quick.delays = {0ms, 100ms};
    quick.attemptTimeout = 3s;
    std::unique_ptr<LiveMediaController> controller;
    {
        testing::ScriptedServer server({{u"toneHz"_s, 0}});
        QVERIFY2(server.start(), server.transcript());
        controller = _make(server, u"amira"_s, u"Amira Haddad"_s, quick);
        testing::waitTask(controller->connect(), 60s);
        QCOMPARE(controller->state(), LiveMediaState::connected);
        server.command(u"quit"_s);
        QVERIFY(server.waitForExit());
    }
    // Both attempts to join again find nobody: the controller fails, and can connect again later.
    QTRY_COMPARE_WITH_TIMEOUT(controller->state(), LiveMediaState::failed, 30000);
    QVERIFY(!controller->reconnecting());
    controller->dispose();
}

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::LiveMediaConformanceTest)
#include "tst_live_media_conformance.moc"
