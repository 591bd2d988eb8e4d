/*
 * Runs HubConnection against a hub server in the same process, over real sockets but with a clock
 * that moves only when a test advances it. Network progress is therefore awaited with waitTask or
 * the QTRY macros, while time-outs, pings and reconnect delays are stepped to the millisecond. A
 * step of the clock counts only for timers that are already set, so tests first wait for a sign
 * that the timer exists. Diagnostics are collected in one list, which tests read to follow
 * progress and cleanup searches for leaked tokens.
 */
#include "core/network/signalr/hub_connection.h"
#include "core/network/signalr/hub_diag.h"
#include "core/network/signalr/hub_exception.h"
#include "core/util/address_sanitizer.h"
#include "core/util/clock.h"

#include "org_server/test_org_server.h"
#include "support/resident_memory.h"
#include "support/task_wait.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

using testing::waitTask;

namespace {
// '+', '/' and '=' must survive the query string.
const QString kToken = u"tok+en/1=="_s;
// Differs from kToken, so a check can tell which of the two tokens a redirected connection used.
const QString kRedirectToken = u"redirected+token"_s;
const QString kHubPath = u"/hubs/test"_s;
// The record limit of the tests that pass it.
constexpr qsizetype kLimit = 4 * 1024 * 1024;

// The sink is a plain function pointer and can carry no state, so the lines live in a static that
// init() clears for each test.
QStringList& diagLines()
{
    static QStringList lines;
    return lines;
}

// Tag, event and detail are joined with single spaces, so a search text may run from the event
// into its detail, as "signalr.reconnect attempt=2/5" does.
void collectDiag(const QString& tag, const QString& event, const QString& detail)
{
    diagLines().append(u"[%1] %2 %3"_s.arg(tag, event, detail));
}

bool diagHas(const QString& text)
{
    for (const QString& line : std::as_const(diagLines())) {
        if (line.contains(text))
            return true;
    }
    return false;
}

// Returns the message of the failure, or an empty string when the task succeeds. The task is taken
// by value and used up here.
QString errorOf(QCoro::Task<> task)
{
    try {
        waitTask(std::move(task));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// The numbers are those of the SignalR protocol: 1 is an invocation, 3 a completion, 6 a ping and
// 7 a close. Comparing the list checks kinds and order without the contents.
QList<int> messageTypes(const QList<QJsonObject>& messages)
{
    QList<int> types;
    for (const QJsonObject& m : messages)
        types.append(m.value(u"type"_s).toInt());
    return types;
}

// Text, a number, a nested object, an array and a null, so a value changed on the way to the hub
// or back shows up in the comparison.
const QJsonArray kEchoArguments{u"abc"_s, 7, QJsonObject{{u"k"_s, QJsonArray{1, QJsonValue::Null}}}};
} // namespace

class HubConnectionTest : public QObject {
    Q_OBJECT

private:
    HubServer& hub() { return _server->hub(kHubPath); }

    // A test may adjust the result before it makes its connection. No reconnect delays are set, so
    // a lost connection ends as Disconnected unless the test fills the list itself.
    HubConnectionOptions options(bool longPolling = false)
    {
        HubConnectionOptions o;
        o.url = _server->url(kHubPath);
        o.accessTokenFactory = [this]() -> QCoro::Task<QString> {
            ++_tokenCalls;
            co_return kToken;
        };
        // A plain pointer: the clock has to outlive the connection. Connections are local to the
        // tests, and cleanup() releases the clock after they are gone.
        o.clock = _clock.get();
        o.diagTag = u"hubtest"_s;
        if (longPolling)
            o.transports = {HubTransportKind::LongPolling};
        return o;
    }

    static void addTransportRows()
    {
        QTest::addColumn<bool>("longPolling");
        QTest::newRow("WebSockets") << false;
        QTest::newRow("long polling") << true;
    }

    // Counts failed attempts as well, since the server records a request even when a fault answers
    // it. The server is new for each test, so a first successful start gives 1.
    int negotiations() const { return int(_server->requests("POST", kHubPath + u"/negotiate"_s).size()); }

    // Gives an empty string when there are no connections or several, so comparing it with the
    // client's id also checks that there is exactly one.
    QString onlyConnection()
    {
        const QStringList ids = hub().connectionIds();
        return ids.size() == 1 ? ids.first() : QString();
    }

    std::unique_ptr<TestOrgServer> _server;
    std::unique_ptr<ManualClock> _clock;
    int _tokenCalls = 0;
    HubDiagSink _previousSink = nullptr;

private Q_SLOTS:
    void init()
    {
        _server = std::make_unique<TestOrgServer>();
        _clock = std::make_unique<ManualClock>();
        _tokenCalls = 0;
        // Turns the server's own pings off, so that the only traffic is what the test causes and
        // silence can be tested.
        hub().setPingInterval(0ms);
        hub().setAcceptedTokens({kToken});
        hub().onInvoke(u"Echo"_s,
                       [](const QJsonArray& arguments, const QString&) { return QJsonValue(arguments); });
        hub().onInvoke(u"Nothing"_s, [](const QJsonArray&, const QString&) { return QJsonValue(); });
        // The return type has to be spelled out: a lambda that only throws would be deduced as
        // returning void.
        hub().onInvoke(u"Fail"_s, [](const QJsonArray&, const QString&) -> QJsonValue {
            throw std::runtime_error("No access");
        });
        diagLines().clear();
        // Installed after the list is cleared. The previous sink is kept so that cleanup() can put
        // it back.
        _previousSink = setHubDiagSink(&collectDiag);
    }

    void cleanup()
    {
        // The client lets go of every server connection it made, however the test ended.
        for (HubServer* h : _server->hubs())
            QTRY_COMPARE(h->connectionCount(), 0);
        // Whatever happened, no diagnostics line gave a token away.
        for (const QString& line : std::as_const(diagLines())) {
            QVERIFY2(!line.contains(kToken) && !line.contains(kRedirectToken), qPrintable(line));
            // A connection id in a logged address would show up as "id=", so the query string must
            // stay out of the diagnostics too.
            QVERIFY2(!line.contains(u"id="_s), qPrintable(line));
        }
        setHubDiagSink(_previousSink);
        _server.reset();
        _clock.reset();
    }

    // Negotiate version 0 is run over WebSockets only; the two version 1 rows cover both
    // transports.
    void handshakeAndFirstInvocation_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("version");
        QTest::newRow("WebSockets") << u"WebSockets"_s << u"1"_s;
        QTest::newRow("long polling") << u"LongPolling"_s << u"1"_s;
        QTest::newRow("negotiate version 0") << u"WebSockets"_s << u"0"_s;
    }
    void handshakeAndFirstInvocation()
    {
        QFETCH(QString, transport);
        QFETCH(QString, version);
        HubConnectionOptions o = options(transport == u"LongPolling"_s);
        // The version is set through the hub URL, and the check on the negotiate request below
        // shows that the client keeps it instead of adding its own.
        if (version == u"0"_s)
            o.url.setQuery(u"negotiateVersion=0"_s);
        HubConnection connection(o);
        // Created before start(), since the spy would otherwise miss the change to Connecting.
        QSignalSpy states(&connection, &HubConnection::stateChanged);

        waitTask(connection.start());
        QCOMPARE(connection.state(), HubConnection::State::Connected);
        QCOMPARE(states.size(), 2);
        QCOMPARE(states.at(0).at(0).value<HubConnection::State>(), HubConnection::State::Connecting);
        QCOMPARE(states.at(1).at(0).value<HubConnection::State>(), HubConnection::State::Connected);
        QCOMPARE(connection.transportName(), transport);
        QCOMPARE(onlyConnection(), connection.connectionId());
        QCOMPARE(hub().accessToken(connection.connectionId()), kToken);

        const RecordedRequest negotiate = _server->lastRequest("POST", kHubPath + u"/negotiate"_s);
        QCOMPARE(negotiate.queryValue(u"negotiateVersion"_s), version);
        QCOMPARE(negotiate.bearerToken(), kToken);
        QCOMPARE(negotiate.header("X-Requested-With"), "XMLHttpRequest"_ba);
        // The first GET on the hub path is the WebSocket upgrade or, with long polling, the first
        // poll; both carry the id in the query.
        const RecordedRequest connect = _server->requests("GET", kHubPath).first();
        // Version 0 connects with the connection id itself. Version 1 hands out a separate
        // connection token for the query, so there the value must be present and differ from the
        // id that the client reports.
        if (version == u"0"_s)
            QCOMPARE(connect.queryValue(u"id"_s), connection.connectionId());
        else
            QVERIFY(!connect.queryValue(u"id"_s).isEmpty() &&
                    connect.queryValue(u"id"_s) != connection.connectionId());
        QCOMPARE(connect.bearerToken(), kToken);

        QCOMPARE(waitTask(connection.invoke(u"Echo"_s, kEchoArguments)), QJsonValue(kEchoArguments));
        // send() expects no answer and so carries no invocation id, as checked below. It may
        // finish before the server has handled the call, hence the wait for the second invocation.
        waitTask(connection.send(u"Echo"_s, {1}));
        QTRY_COMPARE(hub().invocations(u"Echo"_s).size(), 2);
        const QList<HubInvocation> calls = hub().invocations(u"Echo"_s);
        // Ids count up from 0 on each connection.
        QCOMPARE(calls.at(0).invocationId, u"0"_s);
        QCOMPARE(calls.at(0).arguments, kEchoArguments);
        QVERIFY(calls.at(1).invocationId.isEmpty());
        // Over WebSockets the client pings right after the handshake; long polling keeps itself alive.
        const QList<int> expected = transport == u"WebSockets"_s ? QList<int>{6, 1, 1} : QList<int>{1, 1};
        QCOMPARE(messageTypes(hub().receivedMessages()), expected);
        waitTask(connection.stop());

        // The token never travels in an address, where proxies and servers log it.
        for (const RecordedRequest& r : _server->requests()) {
            if (r.path.startsWith(kHubPath))
                QVERIFY2(r.queryValue(u"access_token"_s).isEmpty(), qPrintable(r.path));
        }
    }

    void severalRecordsInOneFrame_data() { addTransportRows(); }
    void severalRecordsInOneFrame()
    {
        QFETCH(bool, longPolling);
        HubConnection connection(options(longPolling));
        QList<QJsonArray> notices;
        connection.on(u"Notice"_s, [&](const QJsonArray& arguments) { notices.append(arguments); });
        waitTask(connection.start());

        const QString id = connection.connectionId();
        auto notice = [](int n) {
            return QJsonObject{{u"type"_s, 1}, {u"target"_s, u"Notice"_s}, {u"arguments"_s, QJsonArray{n}}};
        };
        // One message with four records: the ping between the notices must neither be delivered to
        // the handler nor stop the parsing of what follows.
        hub().sendRecords(id, {notice(1), QJsonObject{{u"type"_s, 6}}, notice(2), notice(3)});
        QTRY_COMPARE(notices.size(), 3);
        QCOMPARE(notices, (QList<QJsonArray>{{1}, {2}, {3}}));

        // A record cut in two arrives once; method names match without regard to case.
        hub().sendRaw(id, "{\"type\":1,\"target\":\"notice\",\"argu"_ba);
        // The byte 0x1e ends a record. Until it arrives the client has to keep the first half, and
        // must then parse both halves as one.
        hub().sendRaw(id, "ments\":[4]}\x1e"_ba);
        QTRY_COMPARE(notices.size(), 4);
        QCOMPARE(notices.last(), QJsonArray{4});
        waitTask(connection.stop());
    }

    void invokeOutcomes_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("advanceMs");
        QTest::addColumn<bool>("dropOnCall");
        QTest::addColumn<QJsonValue>("expected");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("reason");
        // Stands for "no exception expected"; rows that have it leave the error text empty, and so
        // the reason is not compared.
        const int none = -1;
        QTest::newRow("result") << u"Echo"_s << 0 << 0 << false << QJsonValue(kEchoArguments) << QString()
                                << none;
        // A method without a result gives Undefined, not null, so a caller can tell the two apart.
        QTest::newRow("void method") << u"Nothing"_s << 0 << 0 << false << QJsonValue(QJsonValue::Undefined)
                                     << QString() << none;
        QTest::newRow("hub error") << u"Fail"_s << 0 << 0 << false << QJsonValue() << u"No access"_s
                                   << int(HubException::Reason::ServerError);
        QTest::newRow("unknown method")
            << u"Missing"_s << 0 << 0 << false << QJsonValue() << u"Unknown hub method 'Missing'."_s
            << int(HubException::Reason::ServerError);
        // This row and the next differ by one millisecond: at 4999 of 5000 ms the answer still
        // counts, at 5000 the call has failed even though the server will answer.
        QTest::newRow("answer just in time")
            << u"Echo"_s << 5000 << 4999 << false << QJsonValue(kEchoArguments) << QString() << none;
        QTest::newRow("time-out") << u"Echo"_s << 5000 << 5000 << false << QJsonValue()
                                  << u"Invocation timeout: 'Echo' got no answer within 5000 ms."_s
                                  << int(HubException::Reason::TimedOut);
        QTest::newRow("connection lost")
            << u"Echo"_s << 0 << 0 << true << QJsonValue()
            << u"Invocation canceled due to the underlying connection being closed."_s
            << int(HubException::Reason::ConnectionClosed);
    }
    void invokeOutcomes()
    {
        QFETCH(QString, method);
        QFETCH(int, timeoutMs);
        QFETCH(int, advanceMs);
        QFETCH(bool, dropOnCall);
        QFETCH(QJsonValue, expected);
        QFETCH(QString, error);
        QFETCH(int, reason);
        HubConnection connection(options());
        waitTask(connection.start());
        // The server cuts the connection in the moment it receives the call, so the invocation is
        // known to be under way when the connection goes.
        if (dropOnCall) {
            connect(&hub(), &HubServer::invocationReceived, this,
                    [&](const HubInvocation& call) { hub().dropConnection(call.connectionId); });
        }

        // The call is started but not awaited, so its time-out is already running when the clock
        // is advanced in the next step.
        auto call = connection.invoke(method, kEchoArguments, std::chrono::milliseconds(timeoutMs));
        // The answer can only arrive once the event loop runs: the clock moves first.
        _clock->advance(std::chrono::milliseconds(advanceMs));
        if (error.isEmpty()) {
            QCOMPARE(waitTask(std::move(call)), expected);
        } else {
            try {
                waitTask(std::move(call));
                QFAIL("the invocation should have failed");
            } catch (const HubException& e) {
                // The reason is compared along with the text, since callers can branch on it
                // without parsing the message.
                QCOMPARE(e.message(), error);
                QCOMPARE(int(e.reason()), reason);
            }
        }
        if (!dropOnCall) {
            // A late answer to a timed-out call is dropped and the connection goes on.
            QCOMPARE(waitTask(connection.invoke(u"Echo"_s, {2})), QJsonValue(QJsonArray{2}));
            QCOMPARE(connection.state(), HubConnection::State::Connected);
        } else {
            // The options have no reconnect delays, so the lost connection goes to Disconnected
            // and not to Reconnecting.
            QTRY_COMPARE(connection.state(), HubConnection::State::Disconnected);
        }
    }

    // The server asks the client for Sum with 4 and 6, so a working handler answers 10. The last
    // two rows show that the client answers even without a result to give; otherwise the server
    // would wait in vain.
    void serverInvocationWithResult_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QJsonObject>("expected");
        const QJsonObject noResult{{u"error"_s, u"Client didn't provide a result."_s}};
        QTest::newRow("value") << u"value"_s << QJsonObject{{u"result"_s, 10}};
        QTest::newRow("value after a wait") << u"async"_s << QJsonObject{{u"result"_s, 10}};
        QTest::newRow("handler throws") << u"throws"_s << QJsonObject{{u"error"_s, u"Cannot add"_s}};
        QTest::newRow("notice handler only") << u"notice"_s << noResult;
        QTest::newRow("no handler") << u"none"_s << noResult;
    }
    void serverInvocationWithResult()
    {
        QFETCH(QString, handler);
        QFETCH(QJsonObject, expected);
        HubConnection connection(options());
        ManualClock* clock = _clock.get();
        if (handler == u"value"_s) {
            connection.onInvocation(u"Sum"_s, [](QJsonArray a) -> QCoro::Task<QJsonValue> {
                co_return a.at(0).toInt() + a.at(1).toInt();
            });
        } else if (handler == u"async"_s) {
            connection.onInvocation(u"Sum"_s, [clock](QJsonArray a) -> QCoro::Task<QJsonValue> {
                co_await clock->sleep(2s);
                co_return a.at(0).toInt() + a.at(1).toInt();
            });
        } else if (handler == u"throws"_s) {
            connection.onInvocation(u"Sum"_s, [](QJsonArray) -> QCoro::Task<QJsonValue> {
                throw std::runtime_error("Cannot add");
                // Not reached, but it makes the lambda a coroutine: the exception then travels in
                // the returned task instead of leaving the call directly.
                co_return QJsonValue();
            });
        } else if (handler == u"notice"_s) {
            // A handler added with on() returns nothing, so for a call that wants a result it
            // counts the same as having no handler.
            connection.on(u"Sum"_s, [](const QJsonArray&) {});
        }
        waitTask(connection.start());

        auto answer = hub().invokeClient(connection.connectionId(), u"Sum"_s, {4, 6});
        if (handler == u"async"_s) {
            // Waits until the handler is asleep on the clock. Advanced any earlier, the clock
            // would pass before the sleep began, and the sleep would then never end.
            QTRY_COMPARE(clock->timeToNextTimer(), 2000ms);
            clock->advance(2s);
        }
        QJsonObject completion = waitTask(std::move(answer));
        // The server picks the invocation id, so it is only checked for presence and removed; the
        // type goes too, which leaves just the result or the error to compare.
        QVERIFY(!completion.value(u"invocationId"_s).toString().isEmpty());
        completion.remove(u"invocationId"_s);
        completion.remove(u"type"_s);
        QCOMPARE(completion, expected);
    }

    void clientPingsWhenQuiet()
    {
        HubConnectionOptions o = options();
        o.serverTimeout = 10min; // the server stays silent here
        HubConnection connection(o);
        waitTask(connection.start());
        const QString id = connection.connectionId();
        // The first ping follows the handshake directly, without any step of the clock.
        QTRY_COMPARE(hub().pingsReceived(id), 1);

        _clock->advance(kHubKeepAliveInterval - 1ms);
        _clock->advance(1ms);
        QTRY_COMPARE(hub().pingsReceived(id), 2);

        // Sending restarts the quiet interval: no ping 15 s after the last one, only 15 s after the send.
        _clock->advance(10s);
        waitTask(connection.send(u"Echo"_s, {}));
        _clock->advance(kHubKeepAliveInterval - 1ms);
        // Acts as a barrier: the client's answer, type 3, reaches the server after whatever the
        // client sent before it. The list 6, 6, 1, 3 therefore proves that no ping went out,
        // although the last one is 24.999 s old by then.
        waitTask(hub().invokeClient(id, u"Sum"_s, {}));
        QCOMPARE(messageTypes(hub().receivedMessages(id)), (QList<int>{6, 6, 1, 3}));
        // The answer just sent was also a message, so a full quiet interval has to pass before the
        // next ping.
        _clock->advance(kHubKeepAliveInterval);
        QTRY_COMPARE(hub().pingsReceived(id), 3);
        waitTask(connection.stop());
    }

    void serverPingsKeepConnectionAliveAndSilenceEndsIt()
    {
        HubConnectionOptions o = options();
        // Far shorter than the ping interval, so the server time-out is the next timer due and
        // timeToNextTimer() reads it directly.
        o.serverTimeout = 1200ms;
        HubConnection connection(o);
        QSignalSpy closed(&connection, &HubConnection::closed);
        waitTask(connection.start());
        const QString id = connection.connectionId();

        // Ten rounds of 300 ms make 3000 ms, more than twice the time-out. The connection survives
        // only if each ping starts it afresh: 900 ms are left after a step, and 1200 again after
        // the ping.
        for (int i = 0; i < 10; ++i) {
            _clock->advance(300ms);
            hub().sendRecords(id, {QJsonObject{{u"type"_s, 6}}});
            // The ping arrived when the server time-out starts over.
            QTRY_COMPARE(_clock->timeToNextTimer(), 1200ms);
        }
        QCOMPARE(connection.state(), HubConnection::State::Connected);

        _clock->advance(1199ms);
        QCOMPARE(connection.state(), HubConnection::State::Connected);
        _clock->advance(1ms);
        // Compared without waiting: the time-out does its work inside advance(), so the state has
        // changed when the call returns.
        QCOMPARE(connection.state(), HubConnection::State::Disconnected);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.at(0).at(0).toString(),
                 u"Server timeout elapsed without receiving a message from the server."_s);
        QTRY_COMPARE(hub().connectionCount(), 0);
    }

    void reconnectFollowsDelayList_data()
    {
        QTest::addColumn<QList<int>>("delays");
        // Turns the library's delay lists into plain ints, so that the test can take them from a
        // data column and print them.
        auto ms = [](const std::vector<std::chrono::milliseconds>& list) {
            QList<int> out;
            for (auto d : list)
                out.append(int(d.count()));
            return out;
        };
        QTest::newRow("0, 2, 5, 10, 20 s") << ms(kHubReconnectDelays);
        QTest::newRow("0, 2, 10, 30 s") << ms(kHubReconnectDelaysLong);
    }
    void reconnectFollowsDelayList()
    {
        QFETCH(QList<int>, delays);
        HubConnectionOptions o = options();
        for (int d : delays)
            o.reconnectDelays.push_back(std::chrono::milliseconds(d));
        HubConnection connection(o);
        QSignalSpy reconnecting(&connection, &HubConnection::reconnecting);
        QSignalSpy reconnected(&connection, &HubConnection::reconnected);
        QSignalSpy closed(&connection, &HubConnection::closed);
        waitTask(connection.start());

        // Set only after the start has succeeded, so that each reconnect attempt from here on
        // fails at its first request.
        _server->setFault("POST", kHubPath + u"/negotiate"_s, RouteFault::withStatus(500));
        const int before = negotiations();
        hub().dropConnection(connection.connectionId());
        QTRY_COMPARE(connection.state(), HubConnection::State::Reconnecting);
        QCOMPARE(reconnecting.size(), 1);

        const int total = int(delays.size());
        for (int i = 0; i < total; ++i) {
            const QString planned =
                u"signalr.reconnect attempt=%1/%2 delay=%3ms"_s.arg(i + 1).arg(total).arg(delays[i]);
            // The line announces the planned attempt, so it is awaited before the clock moves; a
            // step taken earlier would not count towards the delay.
            QTRY_VERIFY2(diagHas(planned), qPrintable(planned));
            // A delay of 0 runs without the clock. For the others one millisecond is held back, to
            // show that no request leaves early: with 2000 ms there is none at 1999.
            if (delays[i] > 0) {
                _clock->advance(std::chrono::milliseconds(delays[i] - 1));
                QCOMPARE(_clock->timeToNextTimer(), 1ms);
                QCOMPARE(negotiations(), before + i);
                _clock->advance(1ms);
            }
            // Each attempt makes one negotiate request. With five delays the count goes from 1,
            // the start, to 6.
            QTRY_COMPARE(negotiations(), before + i + 1);
        }
        QTRY_COMPARE(connection.state(), HubConnection::State::Disconnected);
        QCOMPARE(closed.size(), 1);
        // The connection closes with the error of the failed attempts, not with the loss that set
        // off the reconnecting.
        QCOMPARE(closed.at(0).at(0).toString(),
                 u"Failed to complete negotiation with the server: HTTP 500."_s);
        QCOMPARE(reconnected.size(), 0);

        // Given up means given up.
        _clock->advance(5min);
        // Some real time for the event loop, so that a request wrongly sent after the last attempt
        // could still reach the server and be counted.
        QTest::qWait(50);
        QCOMPARE(negotiations(), before + total);
        // No active timer is left, neither for pings and time-outs nor for another attempt.
        QCOMPARE(_clock->activeTimerCount(), 0);
    }

    void reconnectStartsAFreshConnection()
    {
        HubConnectionOptions o = options();
        o.reconnectDelays = kHubReconnectDelays;
        HubConnection connection(o);
        QSignalSpy reconnected(&connection, &HubConnection::reconnected);
        waitTask(connection.start());
        waitTask(connection.invoke(u"Echo"_s, {}));
        const QString first = connection.connectionId();
        // The token is fetched once for the start; the invocation does not ask again.
        QCOMPARE(_tokenCalls, 1);

        // The immediate attempt fails, the one 2 s later gets through.
        _server->setFault("POST", kHubPath + u"/negotiate"_s, RouteFault::withStatus(503).times(1));
        hub().dropConnection(first);
        // Attempt 2 is announced only after attempt 1 has failed, so the two seconds below belong
        // to the second delay.
        QTRY_VERIFY(diagHas(u"signalr.reconnect attempt=2/5 delay=2000ms"_s));
        _clock->advance(2s);
        QTRY_COMPARE(connection.state(), HubConnection::State::Connected);
        QCOMPARE(reconnected.size(), 1);
        const QString second = connection.connectionId();
        QCOMPARE(reconnected.at(0).at(0).toString(), second);
        QVERIFY(second != first);
        // One call for the start, one for the failed attempt and one for the attempt that got
        // through: each attempt fetches a token of its own, so one that has expired is not used
        // again.
        QCOMPARE(_tokenCalls, 3);
        QCOMPARE(hub().accessToken(second), kToken);

        // Invocation ids start again on the new connection.
        waitTask(connection.invoke(u"Echo"_s, {}));
        QCOMPARE(hub().invocations(u"Echo"_s).last().connectionId, second);
        QCOMPARE(hub().invocations(u"Echo"_s).last().invocationId, u"0"_s);
        waitTask(connection.stop());
    }

    void droppedWebSocketIsAnErrorAndReconnects()
    {
        HubConnectionOptions o = options();
        o.reconnectDelays = kHubReconnectDelays;
        HubConnection connection(o);
        QSignalSpy reconnecting(&connection, &HubConnection::reconnecting);
        QSignalSpy reconnected(&connection, &HubConnection::reconnected);
        waitTask(connection.start());
        QCOMPARE(connection.transportName(), u"WebSockets"_s);

        // No close frame: the peer vanished, which is never the empty error of a stop.
        hub().dropConnection(connection.connectionId());
        QTRY_COMPARE(reconnecting.size(), 1);
        // 1006 is the code reported locally when the peer sends no close frame. Listeners get a
        // text they can tell from a requested stop, whose error is empty.
        QCOMPARE(reconnecting.at(0).at(0).toString(),
                 u"WebSocket closed with status code: 1006 (no reason given)."_s);
        // The first delay is 0, so the connection comes back without a step of the clock.
        QTRY_COMPARE(reconnected.size(), 1);
        QCOMPARE(connection.state(), HubConnection::State::Connected);
        waitTask(connection.stop());
    }

    void overlongRecordClosesTheConnection_data() { addTransportRows(); }
    void overlongRecordClosesTheConnection()
    {
        QFETCH(bool, longPolling);
        HubConnectionOptions o = options(longPolling);
        o.maxRecordSize = 4096;
        // Set so that a reconnect would be possible; the check at the end shows that an overlong
        // record does not lead to one.
        o.reconnectDelays = kHubReconnectDelays;
        HubConnection connection(o);
        QList<QJsonArray> notices;
        connection.on(u"Notice"_s, [&](const QJsonArray& arguments) { notices.append(arguments); });
        QSignalSpy closed(&connection, &HubConnection::closed);
        QSignalSpy reconnecting(&connection, &HubConnection::reconnecting);
        waitTask(connection.start());

        // A record of exactly the limit arrives, in one message with its separator.
        QByteArray full = R"({"type":1,"target":"Notice","arguments":[1]})"_ba;
        // The JSON takes 44 bytes, so 4052 spaces fill it up to 4096. The separator makes 4097
        // bytes on the wire but does not count towards the limit.
        full += QByteArray(o.maxRecordSize - full.size(), ' ') + '\x1e';
        hub().sendRaw(connection.connectionId(), full);
        QTRY_COMPARE(notices, QList<QJsonArray>{QJsonArray{1}});

        // Within the limit a record may arrive in pieces.
        hub().sendRaw(connection.connectionId(), QByteArray(4000, ' '));
        // 4000 spaces and the 10 bytes of the ping make a record of 4010 bytes, still within 4096,
        // so the pieces are joined and accepted.
        hub().sendRaw(connection.connectionId(), "{\"type\":6}\x1e"_ba);
        QTest::qWait(50);
        QCOMPARE(connection.state(), HubConnection::State::Connected);

        hub().sendRaw(connection.connectionId(), QByteArray(3000, ' '));
        // 6000 bytes without a separator: the limit has to hold for an unfinished record too, or a
        // server that never ends its record could fill the client's memory.
        hub().sendRaw(connection.connectionId(), QByteArray(3000, ' '));
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(closed.at(0).at(0).toString(), u"The server sent a message larger than 4096 bytes."_s);
        QCOMPARE(connection.state(), HubConnection::State::Disconnected);
        // The close is final even though delays are configured.
        QCOMPARE(reconnecting.size(), 0);
    }

    void overLimitRecordsAndMessagesAreRefused_data()
    {
        QTest::addColumn<bool>("longPolling");
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<quint64>("frameSize"); // 0: the server's default
        QTest::addColumn<QString>("error");
        const QString recordError = u"The server sent a message larger than %1 bytes."_s.arg(kLimit);
        const QString messageError = u"WebSocket closed with status code: 1009"_s;
        // One byte over the limit, not counting the separator.
        const QByteArray over = QByteArray(kLimit + 1, ' ') + '\x1e';
        // The pieces hold 2097153 and 2097152 bytes, together 4194305 and thus one over the limit,
        // while neither is over it alone. The excess comes with the separator, so the size has to
        // be checked for a completed record as well.
        const QList<QByteArray> crossing{QByteArray(kLimit / 2 + 1, ' '),
                                         QByteArray(kLimit / 2, ' ') + '\x1e'};
        // Eight times the record limit, sent as one WebSocket message. Here the WebSocket itself
        // is expected to refuse with code 1009, before the whole message has been gathered.
        const QList<QByteArray> message{QByteArray(32 * 1024 * 1024, ' ') + '\x1e'};
        QTest::newRow("record over the limit in one chunk")
            << true << QList<QByteArray>{over} << quint64(0) << recordError;
        QTest::newRow("record crossing the limit with its separator, WebSockets")
            << false << crossing << quint64(0) << recordError;
        QTest::newRow("record crossing the limit with its separator, long polling")
            << true << crossing << quint64(0) << recordError;
        QTest::newRow("32 MiB message in frames") << false << message << quint64(0) << messageError;
        // The frame size equals the whole message, so its header announces all of it at once and
        // nothing is split.
        QTest::newRow("32 MiB message in one frame")
            << false << message << quint64(message[0].size()) << messageError;
    }
    void overLimitRecordsAndMessagesAreRefused()
    {
        QFETCH(bool, longPolling);
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(quint64, frameSize);
        QFETCH(QString, error);
        HubConnectionOptions o = options(longPolling);
        o.maxRecordSize = kLimit;
        o.reconnectDelays = kHubReconnectDelays;
        HubConnection connection(o);
        QSignalSpy closed(&connection, &HubConnection::closed);
        QSignalSpy reconnecting(&connection, &HubConnection::reconnecting);
        waitTask(connection.start());
        if (frameSize)
            hub().setFrameSize(connection.connectionId(), frameSize);

        // What the server queued is its own memory; from here on the growth is the client's.
        for (const QByteArray& chunk : std::as_const(chunks))
            hub().sendRaw(connection.connectionId(), chunk);
        chunks.clear();
        // Read after the chunks are queued and before the event loop runs again, so the baseline
        // already includes them and the client has yet to receive any.
        const qint64 startKb = testing::residentKb();
        QVERIFY(testing::resetPeakResident());
        // Allows 20 seconds, since several megabytes have to pass through the sockets first.
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 20000);
        // The growth is held against 6 times the limit, 24576 KB, which is less than the 32 MiB
        // message by itself.
        const qint64 growthKb = testing::peakResidentKb() - startKb;

        // Only the beginning is compared, because a reason may follow the WebSocket close code.
        QVERIFY2(closed.at(0).at(0).toString().startsWith(error), qPrintable(closed.at(0).at(0).toString()));
        QVERIFY(diagHas(u"signalr.message.toolarge"_s));
        QCOMPARE(connection.state(), HubConnection::State::Disconnected);
        QCOMPARE(reconnecting.size(), 0);
#if !defined(QUORVEL_ADDRESS_SANITIZER) // freed memory stays resident in the sanitizer's quarantine
        // The client holds a few times the limit at the most, never the whole message: Qt decodes a
        // text message into UTF-16 as its frames come (twice the bytes) and grows that buffer by
        // doubling. Read whole, the 32 MiB message took over 100 MB.
        QVERIFY2(growthKb < 6 * kLimit / 1024, qPrintable(u"grew by %1 KB"_s.arg(growthKb)));
#else
        Q_UNUSED(growthKb);
#endif
    }

    // The server closes with an error in both rows; only its reconnect flag differs, and that
    // decides whether the configured delays are used.
    void serverClose_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("allowReconnect");
        QTest::newRow("kicked, no reconnect") << u"kicked"_s << false;
        QTest::newRow("reconnect allowed") << u"restarting"_s << true;
    }
    void serverClose()
    {
        QFETCH(QString, error);
        QFETCH(bool, allowReconnect);
        HubConnectionOptions o = options();
        o.reconnectDelays = kHubReconnectDelays;
        HubConnection connection(o);
        QSignalSpy reconnecting(&connection, &HubConnection::reconnecting);
        QSignalSpy reconnected(&connection, &HubConnection::reconnected);
        QSignalSpy closed(&connection, &HubConnection::closed);
        waitTask(connection.start());

        hub().closeConnection(connection.connectionId(), error, allowReconnect);
        const QString expected = u"Server returned an error on close: "_s + error;
        if (allowReconnect) {
            // The first delay is 0, so the new connection comes without a step of the clock.
            QTRY_COMPARE(reconnected.size(), 1);
            QCOMPARE(reconnecting.size(), 1);
            QCOMPARE(reconnecting.at(0).at(0).toString(), expected);
            QCOMPARE(connection.state(), HubConnection::State::Connected);
            // Only the new connection is left on the server; the one it closed is gone.
            QCOMPARE(hub().connectionCount(), 1);
            // closed stands for the final end, so a loss that is repaired by reconnecting must not
            // emit it.
            QCOMPARE(closed.size(), 0);
            waitTask(connection.stop());
        } else {
            QTRY_COMPARE(closed.size(), 1);
            QCOMPARE(closed.at(0).at(0).toString(), expected);
            QCOMPARE(connection.state(), HubConnection::State::Disconnected);
            QCOMPARE(reconnecting.size(), 0);
            // The delays of 0, 2, 5, 10 and 20 s add up to 37 s, so a minute would cover every
            // attempt. The count stays at the one negotiation of the start.
            _clock->advance(1min);
            QTest::qWait(50);
            QCOMPARE(negotiations(), 1);
        }
    }

    // In the first row WebSockets are offered but the upgrade fails; in the second the negotiate
    // answer does not list them, so they are not tried at all.
    void webSocketsUnavailableFallsBackToLongPolling_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("upgrade refused") << true;
        QTest::newRow("not offered") << false;
    }
    void webSocketsUnavailableFallsBackToLongPolling()
    {
        QFETCH(bool, refused);
        if (refused)
            hub().setWebSocketsRefused(true);
        else
            hub().setOfferedTransports({HubServer::Transport::LongPolling});
        HubConnection connection(options());
        QList<QJsonArray> notices;
        connection.on(u"Notice"_s, [&](const QJsonArray& arguments) { notices.append(arguments); });
        waitTask(connection.start());

        QCOMPARE(connection.transportName(), u"LongPolling"_s);
        const QString id = connection.connectionId();
        QCOMPARE(hub().transport(id), HubServer::Transport::LongPolling);
        QCOMPARE(hub().accessToken(id), kToken);
        // The failure line appears only where a WebSocket was really attempted; a transport that
        // was not offered is passed over without it.
        QCOMPARE(diagHas(u"signalr.transport.FAIL WebSockets failed"_s), refused);
        // A refused WebSocket may have spent its connection: negotiate again for the next transport.
        QCOMPARE(negotiations(), refused ? 2 : 1);

        QCOMPARE(waitTask(connection.invoke(u"Echo"_s, {u"lp"_s})), QJsonValue(QJsonArray{u"lp"_s}));
        hub().send(id, u"Notice"_s, {5});
        QTRY_COMPARE(notices.size(), 1);

        waitTask(connection.stop());
        // With long polling too, the stop first sends a close message, type 7, and then ends the
        // session on the server with one DELETE.
        QCOMPARE(messageTypes(hub().receivedMessages(id)).last(), 7);
        QTRY_COMPARE(_server->requests("DELETE", kHubPath).size(), 1);
        QTRY_COMPARE(hub().connectionCount(), 0);
    }

    // Each row stops the start at a different point, from the token function before the first
    // request to the handshake on an open transport.
    void startFailures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("error");
        QTest::newRow("token function fails") << u"token"_s << u"The keyring is locked"_s;
        QTest::newRow("negotiate answers an error") << u"negotiateError"_s << u"Hub is closed"_s;
        QTest::newRow("negotiate fails")
            << u"negotiate500"_s << u"Failed to complete negotiation with the server: HTTP 500."_s;
        QTest::newRow("token not accepted")
            << u"wrongToken"_s << u"Failed to complete negotiation with the server: HTTP 401."_s;
        QTest::newRow("handshake refused")
            << u"handshake"_s << u"Server returned handshake error: Protocol not available"_s;
        QTest::newRow("no common transport")
            << u"transports"_s
            << u"Unable to connect to the server with any of the available transports. "
               "LongPolling is not offered by the server."_s;
    }
    void startFailures()
    {
        QFETCH(QString, setup);
        QFETCH(QString, error);
        HubConnectionOptions o = options();
        if (setup == u"token"_s) {
            o.accessTokenFactory = []() -> QCoro::Task<QString> {
                throw std::runtime_error("The keyring is locked");
                // Makes the lambda a coroutine although the line is not reached, so the failure
                // arrives through the awaited task.
                co_return QString();
            };
        } else if (setup == u"negotiateError"_s) {
            hub().setNegotiateError(u"Hub is closed"_s);
        } else if (setup == u"negotiate500"_s) {
            _server->setFault("POST", kHubPath + u"/negotiate"_s, RouteFault::withStatus(500));
        } else if (setup == u"wrongToken"_s) {
            // The client still sends kToken, which the hub now turns down with a 401.
            hub().setAcceptedTokens({u"another"_s});
        } else if (setup == u"handshake"_s) {
            hub().setHandshakeError(u"Protocol not available"_s);
        } else if (setup == u"transports"_s) {
            // The server offers only WebSockets and the client accepts only long polling, so
            // nothing is left to try and the error names the transport that was missing.
            hub().setOfferedTransports({HubServer::Transport::WebSockets});
            o.transports = {HubTransportKind::LongPolling};
        }
        HubConnection connection(o);
        QSignalSpy states(&connection, &HubConnection::stateChanged);
        QSignalSpy closed(&connection, &HubConnection::closed);

        QCOMPARE(errorOf(connection.start()), error);
        QCOMPARE(connection.state(), HubConnection::State::Disconnected);
        // Connecting and then Disconnected. The caller learns of the failure from the task; closed
        // is not emitted for a connection that was never established.
        QCOMPARE(states.size(), 2);
        QCOMPARE(closed.size(), 0);
        QCOMPARE(hub().connectionCount(), 0);
        if (setup == u"token"_s)
            QCOMPARE(_server->requests().size(), 0);
    }

    void negotiateRedirectMovesTheConnection()
    {
        HubServer& other = _server->hub(u"/hubs/other"_s);
        // The second hub takes the redirect token alone, so the connection succeeds only if the
        // client swaps its own token for the one in the negotiate answer.
        other.setAcceptedTokens({kRedirectToken});
        // init() sets up the first hub only, so the pings are turned off here as well.
        other.setPingInterval(0ms);
        hub().setNegotiateRedirect(_server->url(u"/hubs/other"_s), kRedirectToken);
        HubConnection connection(options());
        waitTask(connection.start());
        QCOMPARE(hub().connectionCount(), 0);
        QCOMPARE(other.connectionIds(), QStringList{connection.connectionId()});
        QCOMPARE(other.accessToken(connection.connectionId()), kRedirectToken);
        waitTask(connection.stop());
    }

    void stopEndsTheConnection_data()
    {
        addTransportRows();
    }
    void stopEndsTheConnection()
    {
        QFETCH(bool, longPolling);
        HubConnectionOptions o = options(longPolling);
        // With delays configured, a stop mistaken for a loss would show up as a reconnect.
        o.reconnectDelays = kHubReconnectDelays;
        HubConnection connection(o);
        QSignalSpy states(&connection, &HubConnection::stateChanged);
        QSignalSpy closed(&connection, &HubConnection::closed);
        QSignalSpy reconnecting(&connection, &HubConnection::reconnecting);
        waitTask(connection.start());
        const QString id = connection.connectionId();

        // Left unanswered on purpose: the stop has to end this call with an exception instead of
        // leaving its caller waiting.
        auto pending = connection.invoke(u"Echo"_s, {1});
        waitTask(connection.stop());
        try {
            waitTask(std::move(pending));
            QFAIL("the invocation should have been canceled");
        } catch (const HubException& e) {
            QCOMPARE(e.reason(), HubException::Reason::ConnectionClosed);
        }
        QCOMPARE(connection.state(), HubConnection::State::Disconnected);
        // The last but one of the changes: Connecting, Connected, Disconnecting, Disconnected
        // gives index 4 - 2 = 2.
        QCOMPARE(states.at(states.size() - 2).at(0).value<HubConnection::State>(),
                 HubConnection::State::Disconnecting);
        QCOMPARE(closed.size(), 1);
        // An empty error marks an end that was asked for.
        QCOMPARE(closed.at(0).at(0).toString(), QString());
        QCOMPARE(reconnecting.size(), 0);
        QCOMPARE(messageTypes(hub().receivedMessages(id)).last(), 7);
        QTRY_COMPARE(hub().connectionCount(), 0);
        QCOMPARE(errorOf(connection.send(u"Echo"_s, {})),
                 u"Cannot send data if the connection is not in the 'Connected' State."_s);

        // A stopped connection starts again, as a new connection.
        waitTask(connection.start());
        // The id is new, so nothing of the stopped session is taken up again.
        QVERIFY(connection.connectionId() != id);
        waitTask(connection.stop());
    }

    void stopWhileStartingFailsTheStart_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("negotiating") << "POST"_ba << kHubPath + u"/negotiate"_s;
        QTest::newRow("opening the WebSocket") << "GET"_ba << kHubPath;
    }
    void stopWhileStartingFailsTheStart()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        // The server takes the request but does not answer, which holds the start at the chosen
        // step for as long as the test needs.
        _server->setFault(method, path, RouteFault::neverAnswer());
        HubConnection connection(options());
        auto start = connection.start();
        // Makes sure that the start has reached this step; without the wait the stop could come
        // before the request was even sent.
        QVERIFY(_server->waitForRequest(method, path));
        waitTask(connection.stop());
        QCOMPARE(connection.state(), HubConnection::State::Disconnected);
        // The start task has to fail and not hang, with the same message whichever step was
        // interrupted.
        QCOMPARE(errorOf(std::move(start)), u"The connection was stopped during negotiation."_s);
        _server->clearFaults();
    }

    void destroyingTheConnectionReleasesItsCallers_data()
    {
        QTest::addColumn<bool>("starting");
        QTest::newRow("while negotiating") << true;
        QTest::newRow("while an invocation waits") << false;
    }
    void destroyingTheConnectionReleasesItsCallers()
    {
        QFETCH(bool, starting);
        // On the heap, so that the test can destroy it while a task it returned is still waiting.
        auto connection = std::make_unique<HubConnection>(options());
        // Just one of the two is filled, depending on the row; optional lets the other stay
        // without a task.
        std::optional<QCoro::Task<>> start;
        std::optional<QCoro::Task<QJsonValue>> call;
        if (starting) {
            _server->setFault("POST", kHubPath + u"/negotiate"_s, RouteFault::neverAnswer());
            start = connection->start();
            QVERIFY(_server->waitForRequest("POST", kHubPath + u"/negotiate"_s));
        } else {
            waitTask(connection->start());
            // The 5 s time-out puts a timer on the clock, so the check for leftover timers has
            // something to find.
            call = connection->invoke(u"Echo"_s, {}, 5s);
        }
        // The tasks outlive the connection. Its destruction has to settle them, because nothing is
        // left afterwards that could.
        connection.reset();
        try {
            if (start)
                waitTask(std::move(*start));
            else
                waitTask(std::move(*call));
            QFAIL("the caller should have seen the connection go");
        } catch (const HubException& e) {
            QCOMPARE(e.message(), u"The connection was destroyed."_s);
        }
        // Its timers went with it.
        QCOMPARE(_clock->activeTimerCount(), 0);
        _server->clearFaults();
    }

    void stopWhileReconnectingEndsIt()
    {
        HubConnectionOptions o = options();
        o.reconnectDelays = kHubReconnectDelays;
        HubConnection connection(o);
        QSignalSpy closed(&connection, &HubConnection::closed);
        waitTask(connection.start());
        _server->setFault("POST", kHubPath + u"/negotiate"_s, RouteFault::withStatus(500));
        hub().dropConnection(connection.connectionId());
        // The first attempt has failed and the second waits for its 2 s on the clock, so the stop
        // falls between two attempts.
        QTRY_VERIFY(diagHas(u"signalr.reconnect attempt=2/5"_s));

        waitTask(connection.stop());
        QCOMPARE(connection.state(), HubConnection::State::Disconnected);
        QCOMPARE(closed.size(), 1);
        // Counted after the stop; the minute that follows runs past all remaining delays, so any
        // attempt still planned would raise the number.
        const int after = negotiations();
        _clock->advance(1min);
        QTest::qWait(50);
        QCOMPARE(negotiations(), after);
    }
};

} // namespace quorvel

// Runs the tests with an application object but without a GUI.
QTEST_GUILESS_MAIN(quorvel::HubConnectionTest)
#include "tst_hub_connection.moc"
