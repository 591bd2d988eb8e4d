/*
 * Tests the chat hub client against a local hub server: how it builds its address, turns notices
 * into events, and starts, retries and stops. Two ways of coming back are kept apart: the hub
 * connection reconnects by itself after a drop, while the client's own timer handles refused
 * starts and connections closed by the server. A manual clock steps through the waits, and the
 * count of negotiate requests shows how many attempts were made. The last tests go through the app
 * session, where the provider ties a client to one sign-in and one organisation.
 */
#include "features/auth/app_session.h"

#include "core/diag/diag_log.h"
#include "core/network/signalr/hub_connection.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "features/messaging/chat_realtime.h"
#include "features/messaging/messaging_providers.h"
#include "support/started_task.h"
#include "support/task_wait.h"

#include <QSignalSpy>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kHub = QString::fromLatin1(ChatRealtime::kHubPath);
// Each attempt to connect posts here first, so the number of these requests is the number of
// attempts.
const QString kNegotiate = kHub + u"/negotiate"_s;

// A client of its own against the test server's chat hub, recording the events it delivers.
struct Client {
    // The server is only referenced, so a test must declare it before the client.
    TestOrgServer& server;
    QString token;
    QList<ChatEvent> received;
    // Declared last and therefore destroyed first: the handler connected in the constructor writes
    // to received, which must still exist for as long as this object can emit.
    std::unique_ptr<ChatRealtime> realtime;

    Client(TestOrgServer& s, Clock* clock = nullptr, QString t = u"tok-chat"_s)
        : server(s)
        , token(std::move(t))
    {
        server.hub(kHub).setAcceptedTokens({token});
        // The token callback holds its own copy and does not depend on this object.
        const QString given = token;
        realtime = std::make_unique<ChatRealtime>(
            server.baseUrl(), [given]() -> QCoro::Task<std::optional<QString>> { co_return given; }, clock);
        QObject::connect(realtime.get(), &ChatRealtime::events,
                         [this](const ChatEvent& e) { received.append(e); });
    }
    HubServer& hub() { return server.hub(kHub); }
    // Counts the requests the server has recorded, so two clients on the same server share this
    // number.
    int negotiates() const { return int(server.requests("POST", kNegotiate).size()); }
    // Waits until the attempt is over, not until it succeeds; after a refused start it returns
    // with the client unconnected.
    void connect() { waitTask(realtime->ensureConnected()); }
};

// The reply of a successful login, with the user id doubling as the user name.
QJsonObject loginAnswer(const QString& token, const QString& userId)
{
    return {{u"accessToken"_s, token}, {u"user"_s, QJsonObject{{u"id"_s, userId}, {u"userName"_s, userId}}}};
}

} // namespace

// The chat hub client: its address, its notices, how it keeps connected, and that one client belongs to
// one organisation and one session.
class ChatRealtimeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The log is one shared instance, so it is emptied before each test to keep the counted lines
    // to that test.
    void init() { DiagLog::instance().clear(); }

    void hubAddress_data();
    void hubAddress();
    void noticesBecomeEvents_data();
    void noticesBecomeEvents();
    void quickCallsShareOneStart();
    void aDroppedConnectionReconnects();
    void refusedStartsWaitLongerEachTime();
    void aConnectionResetsTheWaits();
    void nullCheckFailuresAreTriedThreeTimes_data();
    void nullCheckFailuresAreTriedThreeTimes();
    void aStartThatHangsEndsAfterFifteenSeconds();
    void aClosedConnectionIsTriedAgainByTheTimer();
    void typingGoesOnlyWhileConnected();
    void disposeLeavesNothingRunning();
    void signOutStopsTheClient();
    void organisationSwitchUsesTheNewServerAndToken();
};

// A last path segment "api", in capitals or not and with any slashes after it, is replaced by the
// hub path. Anything else stays and the path is appended: "/tenant/api///" gives
// "/tenant/hubs/chat", but "/myapi" gives "/myapi/hubs/chat", because only a whole segment counts.
void ChatRealtimeTest::hubAddress_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("hub");
    QTest::newRow("api with slash") << u"https://org.example/api/"_s << u"https://org.example/hubs/chat"_s;
    QTest::newRow("API in capitals") << u"https://org.example/API"_s << u"https://org.example/hubs/chat"_s;
    QTest::newRow("several slashes after api")
        << u"https://org.example/tenant/api///"_s << u"https://org.example/tenant/hubs/chat"_s;
    QTest::newRow("no api ending keeps the path")
        << u"https://org.example/tenant"_s << u"https://org.example/tenant/hubs/chat"_s;
    QTest::newRow("api in the middle stays")
        << u"https://org.example/api/v2"_s << u"https://org.example/api/v2/hubs/chat"_s;
    QTest::newRow("a word ending in api stays")
        << u"https://org.example/myapi"_s << u"https://org.example/myapi/hubs/chat"_s;
    QTest::newRow("bare host with port")
        << u"http://127.0.0.1:8080"_s << u"http://127.0.0.1:8080/hubs/chat"_s;
}

void ChatRealtimeTest::hubAddress()
{
    QFETCH(QString, base);
    QFETCH(QString, hub);
    QCOMPARE(ChatRealtime::hubUrl(QUrl(base)).toString(), hub);
}

void ChatRealtimeTest::noticesBecomeEvents_data()
{
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QByteArray>("arguments"); // a JSON list
    QTest::addColumn<QString>("expected");     // "kind thread payload", empty: no event

    // The expected payload lists its keys alphabetically, because QJsonObject keeps them sorted;
    // "message" therefore comes before "threadId" although it was sent after it.
    QTest::newRow("message") << u"direct.message"_s
                             << R"([{"threadId":"t1","message":{"messageId":"m1"}}])"_ba
                             << u"message t1 {\"message\":{\"messageId\":\"m1\"},\"threadId\":\"t1\"}"_s;
    QTest::newRow("typing") << u"direct.typing"_s << R"([{"threadId":"t2","userId":"u1","name":"Omar"}])"_ba
                            << u"typing t2 {\"name\":\"Omar\",\"threadId\":\"t2\",\"userId\":\"u1\"}"_s;
    QTest::newRow("read") << u"direct.read"_s << R"([{"threadId":"t3","readOn":"2024-05-01T10:00:00Z"}])"_ba
                          << u"read t3 {\"readOn\":\"2024-05-01T10:00:00Z\",\"threadId\":\"t3\"}"_s;
    // Only the first argument becomes the payload; the extra one is dropped.
    QTest::newRow("edit") << u"direct.edit"_s
                          << R"([{"threadId":"t4","messageId":"m","text":"x"},"extra"])"_ba
                          << u"edit t4 {\"messageId\":\"m\",\"text\":\"x\",\"threadId\":\"t4\"}"_s;
    // The numeric id 12 reads as the text "12" through threadId(), while the payload keeps the
    // number.
    QTest::newRow("delete, numeric thread id")
        << u"direct.delete"_s << R"([{"threadId":12,"messageId":"m"}])"_ba
        << u"delete 12 {\"messageId\":\"m\",\"threadId\":12}"_s;
    // A missing thread id still gives an event, with an empty id; that is why two spaces follow
    // the kind.
    QTest::newRow("reaction without thread id")
        << u"direct.reaction"_s << R"([{"messageId":"m"}])"_ba << u"reaction  {\"messageId\":\"m\"}"_s;
    // Without an object as first argument there is no event, be it a list, a text or nothing.
    QTest::newRow("reaction with a list") << u"direct.reaction"_s << R"([["threadId","t1"]])"_ba << u""_s;
    QTest::newRow("reaction with a text") << u"direct.reaction"_s << R"(["t1"])"_ba << u""_s;
    QTest::newRow("reaction with nothing") << u"direct.reaction"_s << R"([])"_ba << u""_s;
    // The thread id is valid here, so it is the unknown notice name alone that stops the event.
    QTest::newRow("other notice") << u"direct.pinned"_s << R"([{"threadId":"t1"}])"_ba << u""_s;
}

void ChatRealtimeTest::noticesBecomeEvents()
{
    QFETCH(QString, notice);
    QFETCH(QByteArray, arguments);
    QFETCH(QString, expected);

    TestOrgServer server;
    Client client(server);
    client.connect();
    QVERIFY(client.realtime->isConnected());
    client.hub().sendToAll(notice, QJsonDocument::fromJson(arguments).array());
    // A notice sent after it shows that everything before it has been handled.
    client.hub().sendToAll(u"direct.typing"_s, QJsonArray{QJsonObject{{u"threadId"_s, u"end"_s}}});
    QTRY_VERIFY(!client.received.isEmpty() && client.received.last().threadId() == "end"_L1);
    // The closing notice is removed so that only events from the tested notice are compared;
    // without it, a case that expects no event could not tell "none" from "not yet".
    client.received.removeLast();

    QStringList got;
    for (const ChatEvent& e : client.received)
        got << e.kind + u" "_s + e.threadId() + u" "_s +
                   QString::fromUtf8(QJsonDocument(e.payload).toJson(QJsonDocument::Compact));
    QCOMPARE(got, expected.isEmpty() ? QStringList() : QStringList{expected});
}

void ChatRealtimeTest::quickCallsShareOneStart()
{
    TestOrgServer server;
    Client client(server);
    // The three calls are made without waiting between them, so the second and third find the
    // first still under way. All three must finish, yet the server sees one negotiation and one
    // connection.
    const auto a = started(client.realtime->ensureConnected());
    const auto b = started(client.realtime->ensureConnected());
    const auto c = started(client.realtime->ensureConnected());
    QTRY_VERIFY(*a && *b && *c);
    QVERIFY(client.realtime->isConnected());
    QCOMPARE(client.negotiates(), 1);
    QCOMPARE(client.hub().connectionCount(), 1);
    QCOMPARE(client.hub().accessToken(client.hub().connectionIds().first()), client.token);
    QCOMPARE(diagCount("[chat]  hub.connected  "_L1 + server.baseUrl().toString() + "/hubs/chat"_L1), 1);
    // Connected already: nothing more goes out.
    client.connect();
    QCOMPARE(client.negotiates(), 1);
}

void ChatRealtimeTest::aDroppedConnectionReconnects()
{
    TestOrgServer server;
    Client client(server);
    client.connect();
    const QString first = client.hub().connectionIds().first();
    client.hub().dropConnection(first);
    // This list also keeps connections that have ended, so 2 means the lost one and its successor.
    QTRY_COMPARE(client.hub().allConnectionIds().size(), 2);
    QTRY_VERIFY(client.realtime->isConnected());
    // The hub client brought it back on its own; the notices flow again.
    client.hub().sendToAll(u"direct.edit"_s, QJsonArray{QJsonObject{{u"threadId"_s, u"t9"_s}}});
    QTRY_COMPARE(client.received.size(), 1);
    QCOMPARE(client.received.first().threadId(), u"t9"_s);
}

void ChatRealtimeTest::refusedStartsWaitLongerEachTime()
{
    TestOrgServer server;
    ManualClock clock;
    Client client(server, &clock);
    server.setFault("POST", kNegotiate, RouteFault::withStatus(503));

    client.connect();
    // ensureConnected() ends normally after a refusal; the failure shows in the state, and no
    // connection object is kept.
    QVERIFY(!client.realtime->isConnected());
    QCOMPARE(client.realtime->connection(), nullptr);
    // The last wait repeats: after 3, 5, 10, 20 and 30 seconds it stays at 60.
    const QList<std::chrono::milliseconds> waits{3s, 5s, 10s, 20s, 30s, 60s, 60s, 60s};
    for (int i = 0; i < waits.size(); ++i) {
        // Only the own reconnection timer runs between attempts.
        QTRY_COMPARE(clock.timeToNextTimer(), waits.at(i));
        QCOMPARE(clock.activeTimerCount(), 1);
        // The call to connect() was the first attempt, so at i = 0 the server has seen 1 request,
        // and after the 3 s wait it has seen 2. The eight waits lead to nine attempts.
        QCOMPARE(client.negotiates(), i + 1);
        clock.advance(waits.at(i));
        QTRY_COMPARE(client.negotiates(), i + 2);
    }
    // No line for a failed start itself.
    QCOMPARE(diagCount("hub.closed"_L1), 0);
    QCOMPARE(diagCount("hub.connected"_L1), 0);
    client.realtime->dispose();
}

void ChatRealtimeTest::aConnectionResetsTheWaits()
{
    TestOrgServer server;
    ManualClock clock;
    Client client(server, &clock);
    // Three refusals use up connect() and the attempts after 3 s and 5 s, so the fourth, after 10
    // s, succeeds.
    server.setFault("POST", kNegotiate, RouteFault::withStatus(503).times(3));
    client.connect();
    QTRY_COMPARE(clock.timeToNextTimer(), 3s);
    clock.advance(3s);
    QTRY_COMPARE(client.negotiates(), 2);
    QTRY_COMPARE(clock.timeToNextTimer(), 5s);
    clock.advance(5s);
    QTRY_COMPARE(client.negotiates(), 3);
    QTRY_COMPARE(clock.timeToNextTimer(), 10s);
    clock.advance(10s);
    QTRY_VERIFY(client.realtime->isConnected());

    // The server ends the connection for good: the own timer starts again from its first wait.
    client.hub().closeConnection(client.hub().connectionIds().first(), u"maintenance"_s);
    QTRY_VERIFY(!client.realtime->isConnected());
    QTRY_COMPARE(diagCount("[chat]  hub.closed  "_L1), 1);
    QVERIFY(DiagLog::instance().dump().contains("maintenance"_L1));
    // Had the success not reset the waits, the next one would be 20 s.
    QTRY_COMPARE(clock.timeToNextTimer(), 3s);
    client.realtime->dispose();
}

// The text of the error decides: the null check message is tried three times within one start, any
// other message once.
void ChatRealtimeTest::nullCheckFailuresAreTriedThreeTimes_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("tries");
    QTest::newRow("null check") << u"Null check operator used on a null value"_s << 3;
    QTest::newRow("other error") << u"Hub is warming up"_s << 1;
}

void ChatRealtimeTest::nullCheckFailuresAreTriedThreeTimes()
{
    QFETCH(QString, error);
    QFETCH(int, tries);

    TestOrgServer server;
    ManualClock clock;
    Client client(server, &clock);
    client.hub().setNegotiateError(error);
    const auto done = started(client.realtime->ensureConnected());
    // With tries = 3 this runs for i = 1 and i = 2, each time seeing the failure and letting one
    // pause pass; the third failure then ends the start. With tries = 1 the loop is skipped.
    for (int i = 1; i < tries; ++i) {
        QTRY_COMPARE(client.negotiates(), i);
        // The quick retry waits on the clock, not on the wall.
        QTRY_COMPARE(clock.timeToNextTimer(), ChatRealtime::kNullCheckPause);
        clock.advance(ChatRealtime::kNullCheckPause);
    }
    QTRY_VERIFY(*done);
    QCOMPARE(client.negotiates(), tries);
    // The quick retries do not count as steps of the longer waits, so the timer begins at 3 s in
    // both cases.
    QCOMPARE(clock.timeToNextTimer(), 3s);
    client.realtime->dispose();
}

void ChatRealtimeTest::aStartThatHangsEndsAfterFifteenSeconds()
{
    TestOrgServer server;
    ManualClock clock;
    server.hub(kHub).setAcceptedTokens({u"tok"_s});
    // A token store that does not answer holds the start until the time-out.
    auto answer = std::make_shared<Deferred<std::optional<QString>>>();
    ChatRealtime realtime(
        server.baseUrl(), [answer]() -> QCoro::Task<std::optional<QString>> { co_return co_await *answer; },
        &clock);
    const auto done = started(realtime.ensureConnected());
    // The time-out is the nearest timer while the token is awaited, so advancing by exactly that
    // much ends the start.
    QTRY_COMPARE(clock.timeToNextTimer(), ChatRealtime::kStartTimeout);
    clock.advance(ChatRealtime::kStartTimeout);
    QTRY_VERIFY(*done);
    QVERIFY(!realtime.isConnected());
    // A start that timed out is followed by the same first wait as a refused one.
    QCOMPARE(clock.timeToNextTimer(), 3s);
    // The late answer lets the waiting callback finish, and the short wait after dispose() gives
    // leftover work a chance to run while the objects still exist.
    answer->resolve(u"tok"_s);
    realtime.dispose();
    QTest::qWait(20);
}

void ChatRealtimeTest::aClosedConnectionIsTriedAgainByTheTimer()
{
    TestOrgServer server;
    ManualClock clock;
    Client client(server, &clock);
    client.connect();
    // A close by the server is final for the hub connection, unlike a drop, so the second
    // connection comes from the client's own timer after 3 s.
    client.hub().closeConnection(client.hub().connectionIds().first());
    QTRY_COMPARE(clock.timeToNextTimer(), 3s);
    clock.advance(3s);
    QTRY_VERIFY(client.realtime->isConnected());
    QCOMPARE(client.hub().allConnectionIds().size(), 2);
    client.realtime->dispose();
}

void ChatRealtimeTest::typingGoesOnlyWhileConnected()
{
    TestOrgServer server;
    ManualClock clock;
    Client client(server, &clock);
    // The hub needs a handler for the method, so that the first notices are answered without an
    // error.
    client.hub().onInvoke(u"Typing"_s, [](const QJsonArray&, const QString&) { return QJsonValue(); });

    // Not connected yet: nothing is sent, nothing is kept for later.
    waitTask(client.realtime->sendTyping(u"t0"_s));
    client.connect();
    waitTask(client.realtime->sendTyping(u"t1"_s));
    // A count of 1 with the argument "t1" shows that "t0", sent before connecting, was not queued.
    QCOMPARE(client.hub().invocations(u"Typing"_s).size(), 1);
    QCOMPARE(client.hub().invocations(u"Typing"_s).first().arguments, QJsonArray{u"t1"_s});

    // Lost, with the way back refused: the hub client waits to reconnect.
    server.setFault("POST", kNegotiate, RouteFault::withStatus(503));
    client.hub().dropConnection(client.hub().connectionIds().first());
    // One request from the first connection and one from the refused way back.
    QTRY_COMPARE(client.negotiates(), 2);
    QCOMPARE(client.realtime->connection()->state(), HubConnection::State::Reconnecting);
    waitTask(client.realtime->sendTyping(u"t2"_s));
    QCOMPARE(client.hub().invocations(u"Typing"_s).size(), 1);

    // A server that answers the notice with an error: ignored.
    server.clearFaults();
    // Time passes until the hub client's next attempt has gone through.
    for (int i = 0; i < 30 && !client.realtime->isConnected(); ++i) {
        clock.advance(1s);
        QTest::qWait(30);
    }
    QVERIFY(client.realtime->isConnected());
    client.hub().onInvoke(u"Typing"_s, [](const QJsonArray&, const QString&) -> QJsonValue {
        throw std::runtime_error("not a member");
    });
    waitTask(client.realtime->sendTyping(u"t3"_s));
    // The call reached the server, making two with "t1", and its error went no further than
    // sendTyping().
    QCOMPARE(client.hub().invocations(u"Typing"_s).size(), 2);
    client.realtime->dispose();
}

void ChatRealtimeTest::disposeLeavesNothingRunning()
{
    TestOrgServer server;
    ManualClock clock;
    Client client(server, &clock);
    client.connect();
    // The spy is attached before dispose(), so that the closing signal is caught.
    QSignalSpy closed(client.realtime.get(), &ChatRealtime::eventsClosed);
    client.realtime->dispose();
    QCOMPARE(closed.size(), 1);
    QTRY_COMPARE(client.hub().connectionCount(), 0);
    QTRY_COMPARE(clock.activeTimerCount(), 0);
    QCOMPARE(client.realtime->connection(), nullptr);

    // Nothing connects or arms any more.
    client.connect();
    client.realtime->dispose();
    QCOMPARE(client.negotiates(), 1);
    QCOMPARE(clock.activeTimerCount(), 0);
    QCOMPARE(closed.size(), 1);

    // Disposed while its own timer waits: the timer goes too.
    server.setFault("POST", kNegotiate, RouteFault::withStatus(503));
    // A second client on the same clock; the first has no timers left, so the one timer counted
    // next belongs to this client.
    Client waiting(server, &clock);
    waiting.connect();
    QCOMPARE(clock.activeTimerCount(), 1);
    waiting.realtime->dispose();
    QCOMPARE(clock.activeTimerCount(), 0);
}

void ChatRealtimeTest::signOutStopsTheClient()
{
    SessionHarness h;
    // The token must be in the store before the session is built, since the session is restored
    // from there.
    h.fake->values.insert(u"access_token"_s, u"tok-1"_s);
    HubServer& hub = h.server->hub(kHub);
    hub.setAcceptedTokens({u"tok-1"_s});
    AppSession app(h);
    QVERIFY(app.restored().isAuthenticated());
    // Reading the provider is enough to connect; the test makes no call of its own to start the
    // client.
    const std::shared_ptr<ChatRealtime> signedIn = app.container.read(chatRealtimeProvider);
    QVERIFY(AppSession::waitUntil([&] { return hub.connectionCount() == 1; }));

    waitTask(app.auth().signOut());
    QVERIFY(AppSession::waitUntil([&] { return hub.connectionCount() == 0; }));
    QVERIFY(signedIn->isDisposed());
    // A screen asking for the hub after sign-out connects nowhere.
    const std::shared_ptr<ChatRealtime> signedOut = app.container.read(chatRealtimeProvider);
    waitTask(signedOut->ensureConnected());
    // Gives an unwanted connection time to appear. The list keeps ended connections too, so 1
    // means that only the one from before sign-out was ever made.
    QTest::qWait(50);
    QCOMPARE(hub.allConnectionIds().size(), 1);
}

void ChatRealtimeTest::organisationSwitchUsesTheNewServerAndToken()
{
    SessionHarness h;
    TestOrgServer other;
    h.fake->values.insert(u"access_token"_s, u"tok-a"_s);
    h.server->hub(kHub).setAcceptedTokens({u"tok-a"_s});
    other.hub(kHub).setAcceptedTokens({u"tok-b"_s});
    // Only the second organisation's server answers this login, with its own token, so "tok-b" can
    // come only from there.
    other.routeJson("POST", u"/api/account/login"_s, loginAnswer(u"tok-b"_s, u"u-b"_s));
    AppSession app(h);
    QVERIFY(app.restored().isAuthenticated());
    app.container.read(chatRealtimeProvider);
    QVERIFY(AppSession::waitUntil([&] { return h.server->hub(kHub).connectionCount() == 1; }));

    app.selectOrganisation(other.baseUrl());
    // The provider is read again after the switch because the client belongs to the selected
    // organisation; the old connection then ends, yet no new one may start.
    app.container.read(chatRealtimeProvider);
    QVERIFY(AppSession::waitUntil([&] { return h.server->hub(kHub).connectionCount() == 0; }));
    QTest::qWait(50);
    // The session still belongs to the first organisation: its token goes nowhere else.
    QCOMPARE(other.hub(kHub).allConnectionIds().size(), 0);
    QCOMPARE(other.requests("POST", kNegotiate).size(), 0);

    // Signing out and in again gives a session of the second organisation, and only then does its
    // hub see a connection, carrying the new token.
    waitTask(app.auth().signOut());
    QVERIFY(waitTask(app.auth().signIn(u"u-b"_s, u"pw"_s)).isSuccess());
    app.container.read(chatRealtimeProvider);
    QVERIFY(AppSession::waitUntil([&] { return other.hub(kHub).connectionCount() == 1; }));
    QCOMPARE(other.hub(kHub).accessToken(other.hub(kHub).connectionIds().first()), u"tok-b"_s);
    QCOMPARE(h.server->hub(kHub).connectionCount(), 0);
}

QTEST_MAIN(ChatRealtimeTest)
#include "tst_chat_realtime.moc"
