/*
 * Drives a RoomSession through joins, losses and departures against a media room server object
 * living in the same process, and checks what the session reports and what the server receives.
 * The fixture's _makeSession() turns the session's signals into short words in _events, so a test
 * can compare the whole sequence, order included. Each test joins through _connect(), provokes one
 * situation, then waits for the expected events. Server state such as the number of upgrades tells
 * a real rejoin from a mere signal.
 */
#include "media_room_server/scripted_media.h"
#include "room_session.h"
#include "task_wait.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace std::chrono_literals;
using testing::ScriptedMedia;

namespace {

const QString kToken = u"room-token"_s;

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so no row
// inherits a connection or an event from another. The helpers stay outside the slots section
// because private slots are run as tests.
class RoomSessionTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lossRejoins_data();
    void lossRejoins();
    void serverLeaveEndsTheSession();
    void givingUpDisconnects_data();
    void givingUpDisconnects();
    void leaveIsClientInitiated();

private:
    void _connect();
    void _makeSession(const ReconnectPolicy& policy);
    // Every event of the session, in order, as short words.
    QStringList _events;

    std::unique_ptr<testing::MediaRoomServer> _server;
    std::unique_ptr<ScriptedMedia> _media;
    std::shared_ptr<GstWebRtc> _engine;
    std::unique_ptr<RoomSession> _session;
};

void RoomSessionTest::init()
{
    _server = std::make_unique<testing::MediaRoomServer>(kToken);
    _media = std::make_unique<ScriptedMedia>(*_server);
    _engine = std::make_shared<GstWebRtc>();
    ReconnectPolicy policy;
    policy.delays = {0ms, 50ms, 100ms};
    policy.attemptTimeout = 20s;
    _makeSession(policy);
}

// Replaces any earlier session, so it must run before _connect(). The event list is cleared
// because the fixture object outlives a single test.
void RoomSessionTest::_makeSession(const ReconnectPolicy& policy)
{
    _session = std::make_unique<RoomSession>(_engine, policy);
    _events.clear();
    RoomSession* s = _session.get();
    connect(s, &RoomSession::reconnecting, this, [this] { _events << u"reconnecting"_s; });
    connect(s, &RoomSession::reconnectAttempt, this,
            [this](int attempt, int max) { _events << u"attempt %1/%2"_s.arg(attempt).arg(max); });
    connect(s, &RoomSession::reconnected, this, [this] { _events << u"reconnected"_s; });
    connect(s, &RoomSession::disconnected, this, [this](livekit::DisconnectReason r) {
        _events << u"disconnected "_s + testing::str(livekit::DisconnectReason_Name(r));
    });
}

void RoomSessionTest::cleanup()
{
    // The session goes first so that its connections end while the server still exists. The
    // scripted media was built on a reference to the server and is therefore destroyed before it,
    // once its running count is back to zero.
    _session.reset();
    QTRY_COMPARE(_media->running, 0);
    _media.reset();
    _server.reset();
    _engine.reset();
}

void RoomSessionTest::_connect()
{
    RoomConnectOptions options;
    options.localAddresses = {u"127.0.0.1"_s};
    // Generous: the first join of a process also starts the engine, on a machine that may be busy.
    options.signal.joinTimeout = 20s;
    testing::waitTask(_session->connect(_server->url(), kToken, options), 60s);
}

void RoomSessionTest::lossRejoins_data()
{
    QTest::addColumn<QString>("loss");
    QTest::newRow("socket dropped") << u"drop"_s;
    QTest::newRow("server asks for a new join") << u"reconnect"_s;
    QTest::newRow("server asks to resume") << u"resume"_s;
}

void RoomSessionTest::lossRejoins()
{
    QFETCH(QString, loss);
    _connect();
    if (loss == "drop"_L1) {
        _server->dropConnections();
    } else {
        livekit::SignalResponse leave;
        leave.mutable_leave()->set_action(loss == "reconnect"_L1 ? livekit::LeaveRequest::RECONNECT
                                                                 : livekit::LeaveRequest::RESUME);
        _server->send(leave);
    }
    // The first delay is 0 ms, so the expected rejoin succeeds on attempt 1 of 3, three being the
    // number of delays in the policy.
    QTRY_COMPARE_WITH_TIMEOUT(_events.size(), 3, 30000);
    QCOMPARE(_events, (QStringList{u"reconnecting"_s, u"attempt 1/3"_s, u"reconnected"_s}));
    // A full rejoin: a second signalling connection with the same token, and a fresh publisher offer.
    QCOMPARE(_server->upgrades().size(), 2);
    QCOMPARE(_server->upgrades().last().bearerToken(), kToken);
    QCOMPARE(_server->received(livekit::SignalRequest::kOffer).size(), 2);
    QCOMPARE(_session->transport()->publisher()->connectionState(), RtcPeerConnectionState::Connected);
    QVERIFY(!_session->isReconnecting());
}

void RoomSessionTest::serverLeaveEndsTheSession()
{
    _connect();
    livekit::SignalResponse leave;
    leave.mutable_leave()->set_reason(livekit::PARTICIPANT_REMOVED);
    leave.mutable_leave()->set_action(livekit::LeaveRequest::DISCONNECT);
    _server->send(leave);
    QTRY_COMPARE(_events, QStringList{u"disconnected PARTICIPANT_REMOVED"_s});
    // The policy's delays add up to 0 + 50 + 100 = 150 ms, so 200 ms is long enough for an
    // unwanted rejoin to start and show up as a second upgrade.
    QTest::qWait(200);
    QCOMPARE(_server->upgrades().size(), 1);
    QVERIFY(!_session->transport()->publisher());
}

// The upgrade count includes the first join: 1 + 3 attempts = 4 when offers stay unanswered, 1 + 1
// = 2 when the refused token ends the retries early.
void RoomSessionTest::givingUpDisconnects_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("upgrades");
    QTest::newRow("offers never answered")
        << u"silent"_s
        << QStringList{u"reconnecting"_s, u"attempt 1/3"_s, u"attempt 2/3"_s, u"attempt 3/3"_s,
                       u"disconnected JOIN_FAILURE"_s}
        << 4;
    QTest::newRow("token refused stops at once")
        << u"refused"_s << QStringList{u"reconnecting"_s, u"attempt 1/3"_s, u"disconnected JOIN_FAILURE"_s}
        << 2;
}

void RoomSessionTest::givingUpDisconnects()
{
    QFETCH(QString, refusal);
    QFETCH(QStringList, expected);
    QFETCH(int, upgrades);
    ReconnectPolicy policy;
    policy.delays = {0ms, 50ms, 100ms};
    policy.attemptTimeout = 1500ms;
    // Swaps the session from init() for one whose attempts expire after 1.5 s, which keeps three
    // unanswered attempts far below the 60 s wait.
    _makeSession(policy);
    _connect();
    // Changed only after the first join, which itself needs an answered offer and an accepted
    // token.
    if (refusal == "silent"_L1)
        _media->answerOffers = false;
    else
        _server->setToken(u"another"_s);
    _server->dropConnections();
    QTRY_COMPARE_WITH_TIMEOUT(_events.size(), expected.size(), 60000);
    QCOMPARE(_events, expected);
    QCOMPARE(_server->upgrades().size(), upgrades);
}

void RoomSessionTest::leaveIsClientInitiated()
{
    _connect();
    _session->leave();
    // Compared without waiting: the event has to be there when leave() returns.
    QCOMPARE(_events, QStringList{u"disconnected CLIENT_INITIATED"_s});
    // The leave must have arrived before the sockets are dropped, or the drop could overtake it.
    QTRY_COMPARE(_server->received(livekit::SignalRequest::kLeave).size(), 1);
    _server->dropConnections();
    // A drop after leaving must neither start a reconnect nor report a second disconnect.
    QTest::qWait(200);
    QCOMPARE(_events.size(), 1);
}

QTEST_GUILESS_MAIN(RoomSessionTest)
#include "tst_room_session.moc"
