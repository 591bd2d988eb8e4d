/*
 * Runs the SignalR JavaScript client in a Node process against a scripted hub and compares what
 * both ends saw. Each test creates its own server, prepares the hub through scriptedHub and only
 * then starts the peer with the hub's URL, a transport name and the token. From there the test
 * acts through the hub, by sending, invoking, dropping or closing, and reads the client's side
 * from the named events the peer reports. Events arrive asynchronously, so a step waits for the
 * event that proves it happened before looking at the details.
 */
#include "node_peer.h"
#include "org_server/test_org_server.h"
#include "test_paths.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

const QString kPeers = u"signalr"_s; // tests/conformance/signalr
const QString kHubPath = u"/hubs/conformance"_s;
// Shared by both ends: the hub accepts it, the peer presents it, and the tests check that it
// arrives on connections and negotiate requests.
const QString kToken = u"conformance-token-7Qx"_s;

// Builds a whole hub record by hand for sendRecords. Type 1 is an invocation in the SignalR
// protocol, and without an invocationId the client owes no completion for it.
QJsonObject notify(const QString& text, int number)
{
    return {{u"type"_s, 1}, {u"target"_s, u"Notify"_s}, {u"arguments"_s, QJsonArray{text, number}}};
}

} // namespace

// The hub side of the test organisation server, checked against the official SignalR JavaScript client:
// whatever the client tests of our own hub client rely on must hold for the real thing too.
class SignalRConformanceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void officialClientCompletesAConversation_data();
    void officialClientCompletesAConversation();
    void serverCloseDecidesWhetherTheClientReconnects_data();
    void serverCloseDecidesWhetherTheClientReconnects();

private:
    HubServer& scriptedHub(TestOrgServer& server);
};

void SignalRConformanceTest::initTestCase()
{
    QString problem;
    if (NodePeer::modulesDir(kPeers, u"@microsoft/signalr"_s, &problem).isEmpty())
        QFAIL(qPrintable(problem));
}

// Must run before the peer starts, since the first connection already needs the token and the
// handlers. The hub is reached through the server, so the reference is good only while the
// caller's server lives.
HubServer& SignalRConformanceTest::scriptedHub(TestOrgServer& server)
{
    HubServer& hub = server.hub(kHubPath);
    hub.setAcceptedTokens({kToken});
    hub.setPingInterval(200ms);
    hub.setLongPollHoldTimeout(700ms);
    // A missing or non-numeric argument counts as 0, as toInt falls back to that.
    hub.onInvoke(u"Add"_s, [](const QJsonArray& args, const QString&) -> QJsonValue {
        return args.at(0).toInt() + args.at(1).toInt();
    });
    // The text of the exception has to travel to the client, where the conversation test looks for
    // it in the failed event.
    hub.onInvoke(u"Fail"_s, [](const QJsonArray& args, const QString&) -> QJsonValue {
        throw std::runtime_error("Nothing to do for " + args.at(0).toString().toStdString());
    });
    return hub;
}

void SignalRConformanceTest::officialClientCompletesAConversation_data()
{
    QTest::addColumn<QString>("clientTransport");
    QTest::addColumn<bool>("refuseWebSockets");
    QTest::addColumn<HubServer::Transport>("expected");

    QTest::newRow("websockets") << u"WebSockets"_s << false << HubServer::Transport::WebSockets;
    QTest::newRow("long polling") << u"LongPolling"_s << false << HubServer::Transport::LongPolling;
    // Here the client may choose any transport, but the hub turns WebSockets down, so the
    // connection has to end up on long polling.
    QTest::newRow("falls back when websockets are refused")
        << u"Any"_s << true << HubServer::Transport::LongPolling;
}

// Takes one client through connecting, invocations, a drop, a reconnect and a stop. Events and
// invocations accumulate over the whole run and are read by index, so an extra Notify in the
// middle would shift the later positions.
void SignalRConformanceTest::officialClientCompletesAConversation()
{
    QFETCH(QString, clientTransport);
    QFETCH(bool, refuseWebSockets);
    QFETCH(HubServer::Transport, expected);

    TestOrgServer server;
    HubServer& hub = scriptedHub(server);
    // Set before the peer exists; otherwise the client could get its WebSocket through first.
    hub.setWebSocketsRefused(refuseWebSockets);

    NodePeer peer(kPeers, testing::testPath("PEER_SCRIPT"),
                  {server.url(kHubPath).toString(), clientTransport, kToken});
    QVERIFY2(peer.waitFor(u"started"_s), peer.transcript());
    QCOMPARE(hub.connectionCount(), 1);
    const QString first = hub.connectionIds().constFirst();
    // Both ends must agree on the connection id, as the hub addresses this client by it from here
    // on.
    QCOMPARE(peer.events(u"started"_s).constFirst().value(u"connectionId"_s).toString(), first);
    QCOMPARE(hub.transport(first), expected);
    QCOMPARE(hub.accessToken(first), kToken);
    if (refuseWebSockets)
        QVERIFY(!server.requests("GET", kHubPath).isEmpty()); // the refused upgrade was tried first

    // Two invocations in one frame (or one poll answer); each makes the client invoke Add and Fail.
    hub.sendRecords(first, {notify(u"hello"_s, 41), notify(u"again"_s, 1)});
    // The client calls Add with the notified number and 1, so 41 gives 42 and 1 gives 2. Waiting
    // for two of each event makes both indices valid below.
    QVERIFY2(peer.waitFor(u"added"_s, 2) && peer.waitFor(u"failed"_s, 2), peer.transcript());
    QCOMPARE(peer.events(u"notified"_s).at(0).value(u"args"_s).toArray(), (QJsonArray{u"hello"_s, 41}));
    QCOMPARE(peer.events(u"added"_s).at(0).value(u"result"_s).toInt(), 42);
    QCOMPARE(peer.events(u"added"_s).at(1).value(u"result"_s).toInt(), 2);
    QVERIFY2(
        peer.events(u"failed"_s).at(0).value(u"message"_s).toString().contains(u"Nothing to do for hello"_s),
        peer.transcript());
    const QList<HubInvocation> adds = hub.invocations(u"Add"_s);
    QCOMPARE(adds.size(), 2);
    QCOMPARE(adds.at(0).arguments, (QJsonArray{41, 1}));
    QCOMPARE(adds.at(0).connectionId, first);
    // An invocation id shows that the client expects a completion, without which its call would
    // have no answer to wait for.
    QVERIFY(!adds.at(0).invocationId.isEmpty());

    // Client results: a handler's value, and the client's own error when it has no handler.
    const QJsonObject product = QCoro::waitFor(hub.invokeClient(first, u"Multiply"_s, {6, 7}));
    QCOMPARE(product.value(u"result"_s).toInt(), 42);
    QCOMPARE(peer.events(u"multiplyCalled"_s).constFirst().value(u"args"_s).toArray(), (QJsonArray{6, 7}));
    const QJsonObject unanswered = QCoro::waitFor(hub.invokeClient(first, u"NobodyListens"_s, {}));
    // A failed client result comes back as a record to inspect. In the protocol a completion
    // carries a result or an error, not both.
    QVERIFY(unanswered.contains(u"error"_s));
    QVERIFY(!unanswered.contains(u"result"_s));

    // Over WebSockets the client pings on its own (long polling keeps itself alive).
    if (expected == HubServer::Transport::WebSockets)
        QVERIFY(QTest::qWaitFor([&] { return hub.pingsReceived(first) > 0; }, 5000));

    // An abrupt drop: the client reconnects with a new negotiate and a new connection id.
    hub.dropConnection(first);
    QVERIFY2(peer.waitFor(u"reconnected"_s), peer.transcript());
    const QString second = peer.events(u"reconnected"_s).constFirst().value(u"connectionId"_s).toString();
    QVERIFY(second != first);
    // Comparing the whole list also proves that the dropped connection is gone, not just that a
    // new one was added.
    QCOMPARE(hub.connectionIds(), QStringList{second});
    // The reconnect has to reach the same transport again; in the refused row that means falling
    // back a second time.
    QCOMPARE(hub.transport(second), expected);
    QCOMPARE(hub.accessToken(second), kToken);
    const QList<RecordedRequest> negotiations = server.requests("POST", kHubPath + u"/negotiate"_s);
    // One negotiate belongs to the start and one to the reconnect. More are accepted, since a
    // reconnect may take several attempts.
    QVERIFY(negotiations.size() >= 2);
    for (const RecordedRequest& n : negotiations) {
        QCOMPARE(n.queryValue(u"negotiateVersion"_s), u"1"_s);
        QCOMPARE(n.bearerToken(), kToken);
    }

    hub.send(second, u"Notify"_s, {u"after"_s, 9});
    QVERIFY2(peer.waitFor(u"added"_s, 3), peer.transcript());
    // Third result of the run, after the two from before the drop: 9 plus 1.
    QCOMPARE(peer.events(u"added"_s).at(2).value(u"result"_s).toInt(), 10);
    QCOMPARE(hub.invocations(u"Add"_s).at(2).connectionId, second);

    // The client stops: it says so (Close record or DELETE) and the connection ends on both sides.
    hub.send(second, u"Stop"_s, {});
    QVERIFY2(peer.waitForExit(), peer.transcript());
    QCOMPARE(peer.exitCode(), 0);
    QCOMPARE(peer.events(u"closed"_s).constFirst().value(u"message"_s).toString(), QString());
    // Polled, because the hub may notice the end of the connection later than the process exit.
    QVERIFY(QTest::qWaitFor([&] { return hub.connectionCount() == 0; }, 5000));
    if (expected == HubServer::Transport::WebSockets) {
        const QList<QJsonObject> received = hub.receivedMessages(second);
        // Type 7 is the Close record of the SignalR protocol. The hub still returns the messages
        // of a connection that has ended.
        QVERIFY(std::any_of(received.begin(), received.end(),
                            [](const QJsonObject& m) { return m.value(u"type"_s).toInt() == 7; }));
    } else {
        // Exactly one, from the deliberate stop: the connection dropped earlier must not have led
        // to a DELETE.
        QCOMPARE(server.requests("DELETE", kHubPath).size(), 1);
    }
}

void SignalRConformanceTest::serverCloseDecidesWhetherTheClientReconnects_data()
{
    QTest::addColumn<QString>("clientTransport");
    QTest::addColumn<bool>("allowReconnect");

    for (const QString& transport : {u"WebSockets"_s, u"LongPolling"_s}) {
        QTest::addRow("%s, reconnect allowed", qPrintable(transport)) << transport << true;
        QTest::addRow("%s, final", qPrintable(transport)) << transport << false;
    }
}

// The hub closes with the same reason in each row, and only the allowReconnect flag differs. With
// it the client must come back; without it the client must report the reason and exit.
void SignalRConformanceTest::serverCloseDecidesWhetherTheClientReconnects()
{
    QFETCH(QString, clientTransport);
    QFETCH(bool, allowReconnect);

    TestOrgServer server;
    HubServer& hub = scriptedHub(server);
    // Created before the peer starts, or the first connection would be missed and the counts below
    // would be one short.
    QSignalSpy connected(&hub, &HubServer::clientConnected);

    NodePeer peer(kPeers, testing::testPath("PEER_SCRIPT"),
                  {server.url(kHubPath).toString(), clientTransport, kToken});
    QVERIFY2(peer.waitFor(u"started"_s), peer.transcript());
    hub.closeConnection(hub.connectionIds().constFirst(), u"kicked"_s, allowReconnect);

    if (allowReconnect) {
        QVERIFY2(peer.waitFor(u"reconnected"_s), peer.transcript());
        QCOMPARE(connected.size(), 2);
        QCOMPARE(hub.connectionCount(), 1);
    } else {
        QVERIFY2(peer.waitForExit(), peer.transcript());
        // A close with an error ends the peer with 3, while the requested stop in the conversation
        // test ends it with 0.
        QCOMPARE(peer.exitCode(), 3);
        QVERIFY2(peer.events(u"closed"_s).constFirst().value(u"message"_s).toString().contains(u"kicked"_s),
                 peer.transcript());
        // Checked after the process has exited, so no later event can appear: the client didn't
        // even begin to reconnect.
        QVERIFY(peer.events(u"reconnecting"_s).isEmpty());
        QCOMPARE(connected.size(), 1);
        QCOMPARE(hub.connectionCount(), 0);
    }
}

} // namespace quorvel

// Needs only a core application with an event loop, as no widgets are involved.
QTEST_GUILESS_MAIN(quorvel::SignalRConformanceTest)
#include "tst_signalr_conformance.moc"
