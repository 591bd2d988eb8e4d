/*
 * Runs the call hub client against a test server whose hub is played by a CallSwitchboard, and
 * checks what it delivers, when it connects again and what it logs. Office holds the server and
 * its people, and Client wraps one user's CallService and collects its signals. A call goes from
 * one client's invocation through the switchboard to the other clients' lists, while connection
 * attempts are counted by the negotiate requests the server received. Tests about waits use a
 * ManualClock, so a timer fires when the test advances the clock. Several results are visible in
 * the process-wide DiagLog alone, which is why it is emptied before each test.
 */
#include "features/auth/app_session.h"

#include "core/diag/diag_log.h"
#include "core/network/signalr/hub_connection.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "features/calls/call_service.h"
#include "features/calls/calls_providers.h"
#include "org_server/call_switchboard.h"
#include "support/started_task.h"
#include "support/task_wait.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kHub = QString::fromLatin1(CallService::kHubPath);
// A connection attempt posts here first, so the number of these requests tells how often a client
// tried, including tries that failed.
const QString kNegotiate = kHub + u"/negotiate"_s;

// One signed-in user's call service against the test server, recording what it delivers.
struct Client {
    // The server is held by reference and must outlive the client; the tests declare the Office,
    // and the clock if there is one, before it. The signal handlers capture `this`, so a Client
    // must stay where it was built.
    TestOrgServer& server;
    QString token;
    QList<IncomingCall> calls;
    QList<CallEvent> events;
    // Declared last so that it is destroyed first, while the lists its signals append to still
    // exist.
    std::unique_ptr<CallService> service;

    Client(TestOrgServer& s, QString t, Clock* clock = nullptr) : server(s), token(std::move(t))
    {
        const QString given = token;
        service = std::make_unique<CallService>(
            server.baseUrl(), [given]() -> QCoro::Task<std::optional<QString>> { co_return given; }, clock);
        QObject::connect(service.get(), &CallService::incoming,
                         [this](const IncomingCall& c) { calls.append(c); });
        QObject::connect(service.get(), &CallService::events,
                         [this](const CallEvent& e) { events.append(e); });
    }
    HubServer& hub() { return server.hub(kHub); }
    // Counts the requests of the whole server, not of this client, so it is meaningful for one
    // client where no other connects to the same Office.
    int negotiates() const { return int(server.requests("POST", kNegotiate).size()); }
    // Returns when the attempt is over, whether or not it succeeded; a test that needs the
    // connection has to check connected() as well.
    void connect() { waitTask(service->ensureConnected()); }
    QStringList eventLines() const
    {
        // An event without a call id leaves the trailing space, as in "callDeclined ".
        QStringList out;
        for (const CallEvent& e : events)
            out << e.kind + u" "_s + e.callId();
        return out;
    }
};

// The switchboard with Amira (two devices), Omar and Lina, who share the thread "t1".
struct Office {
    TestOrgServer server;
    // Built from the server's hub, so it has to stay below the server in the declaration order.
    CallSwitchboard board{server.hub(kHub)};
    Office()
    {
        server.hub(kHub).setAcceptedTokens({u"tok-amira"_s, u"tok-amira-2"_s, u"tok-omar"_s, u"tok-lina"_s});
        board.addPerson({u"u-amira"_s, u"Amira Haddad"_s, u"amira@northwind.example"_s, u"/photos/amira"_s},
                        u"tok-amira"_s);
        // The same person id under a second token makes this another device of Amira's rather than
        // another person.
        board.addPerson({u"u-amira"_s, u"Amira Haddad"_s, u"amira@northwind.example"_s, u"/photos/amira"_s},
                        u"tok-amira-2"_s);
        board.addPerson({u"u-omar"_s, u"Omar Khalil"_s, u"omar@northwind.example"_s, QString()},
                        u"tok-omar"_s);
        board.addPerson({u"u-lina"_s, u"Lina Saad"_s, u"lina@northwind.example"_s, QString()}, u"tok-lina"_s);
        // Lina is known to the switchboard but is not in the thread's member list, so a call
        // started in "t1" does not ring her until she is added by address.
        board.setThreadMembers(u"t1"_s, {u"u-amira"_s, u"u-omar"_s});
    }
};

QJsonObject loginAnswer(const QString& token, const QString& userId)
{
    return {{u"accessToken"_s, token}, {u"user"_s, QJsonObject{{u"id"_s, userId}, {u"userName"_s, userId}}}};
}

} // namespace

// The call hub client: the calls and events it delivers, how it keeps connected, the five invocations
// against the switchboard, and that one client belongs to one organisation and one session.
class CallServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // diagCount() is compared with exact numbers, so lines left by an earlier test or data row
    // would spoil them.
    void init() { DiagLog::instance().clear(); }

    void hubAddress_data();
    void hubAddress();
    void incomingCallFromMap_data();
    void incomingCallFromMap();
    void quickCallsShareOneStart();
    void nullCheckFailuresAreTriedThreeTimes_data();
    void nullCheckFailuresAreTriedThreeTimes();
    void failedStartsWaitLongerUntilAConnection();
    void onlyObjectNoticesAreDelivered();
    void aCallRingsTheOthersAndTheirAnswersComeBack();
    void startCallAnswersOnlyWithAnOkCall_data();
    void startCallAnswersOnlyWithAnOkCall();
    void startCallWhileReconnectingGivesNothing();
    void invocationsWithoutAHubOnlyLog_data();
    void invocationsWithoutAHubOnlyLog();
    void aRefusedInvocationIsLogged();
    void aCallWithNobodyLeftOnTheLineEnds();
    void aDroppedConnectionComesBack();
    void disconnectStaysQuietUntilAsked();
    void disposeLeavesNothingRunning();
    void organisationSwitchUsesTheNewServerAndToken();
};

void CallServiceTest::hubAddress_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("hub");
    // Trailing slashes go first, then a last segment "api" in any case, and "hubs/call" is
    // appended. The segment must match as a whole, which is why "myapi" is kept below.
    QTest::newRow("api with slashes") << u"https://org.example/api//"_s << u"https://org.example/hubs/call"_s;
    QTest::newRow("Api in mixed case")
        << u"https://org.example/t/Api"_s << u"https://org.example/t/hubs/call"_s;
    QTest::newRow("no api ending") << u"https://org.example/t"_s << u"https://org.example/t/hubs/call"_s;
    QTest::newRow("a word ending in api")
        << u"https://org.example/myapi"_s << u"https://org.example/myapi/hubs/call"_s;
}

void CallServiceTest::hubAddress()
{
    QFETCH(QString, base);
    QFETCH(QString, hub);
    QCOMPARE(CallService::hubUrl(QUrl(base)).toString(), hub);
}

void CallServiceTest::incomingCallFromMap_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("expected"); // callId|threadId|caller|video|members|photo

    QTest::newRow("complete") << R"({"callId":"c1","threadId":"t1","callerName":"Omar","video":true,
                                     "memberCount":2,"callerPhoto":"/p/1","roomName":"r","callerIdentity":"u"})"_ba
                              << u"c1|t1|Omar|1|2|/p/1"_s;
    // A count sent as text is parsed, so "3" gives 3, while "three" or a missing count gives 0
    // instead of failing the whole notice.
    QTest::newRow("member count as text") << R"({"callId":"c2","memberCount":"3"})"_ba << u"c2|||0|3|"_s;
    QTest::newRow("member count in words") << R"({"callId":"c3","memberCount":"three"})"_ba << u"c3|||0|0|"_s;
    QTest::newRow("member count missing") << R"({"callId":"c4"})"_ba << u"c4|||0|0|"_s;
    // Video needs the JSON value true; neither the text "true" nor the number 1 turns it on.
    QTest::newRow("video as text") << R"({"callId":"c5","video":"true"})"_ba << u"c5|||0|0|"_s;
    QTest::newRow("video as one") << R"({"callId":"c6","video":1})"_ba << u"c6|||0|0|"_s;
    // Ids sent as numbers become text, so 42 is delivered as "42" and can be compared with other
    // call ids.
    QTest::newRow("numeric ids") << R"({"callId":42,"threadId":7})"_ba << u"42|7||0|0|"_s;
    QTest::newRow("nothing") << "{}"_ba << u"|||0|0|"_s;
}

void CallServiceTest::incomingCallFromMap()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, expected);
    const IncomingCall c = IncomingCall::fromMap(QJsonDocument::fromJson(payload).object());
    // The fields are joined into one string so that a row can state them all at once: "c2|||0|3|"
    // has no thread, no caller, no video, three members and no photo.
    QCOMPARE(QStringList({c.callId, c.threadId, c.callerName, QString::number(int(c.video)),
                          QString::number(c.memberCount), c.callerPhoto})
                 .join(u'|'),
             expected);
}

void CallServiceTest::quickCallsShareOneStart()
{
    Office office;
    Client amira(office.server, u"tok-amira"_s);
    QSignalSpy changed(amira.service.get(), &CallService::changed);
    // Both tasks are started before either is awaited, so the second call finds the first start
    // still under way and has to join it instead of negotiating again.
    const auto a = started(amira.service->ensureConnected());
    const auto b = started(amira.service->ensureConnected());
    QTRY_VERIFY(*a && *b);
    QVERIFY(amira.service->connected());
    QCOMPARE(amira.negotiates(), 1);
    QCOMPARE(amira.hub().accessToken(amira.hub().connectionIds().first()), u"tok-amira"_s);
    QCOMPARE(diagCount("[call]  hub.connected  "_L1 + office.server.baseUrl().toString() + "/hubs/call"_L1),
             1);
    QVERIFY(!changed.isEmpty());
    // Asking once more while connected is free: the count stays at 1.
    amira.connect();
    QCOMPARE(amira.negotiates(), 1);
}

void CallServiceTest::nullCheckFailuresAreTriedThreeTimes_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("tries");
    QTest::addColumn<QString>("logged");
    // The capitals show that the text is matched without regard to case. This kind of error is
    // tried three times in a row, any other error, as in the next row, once.
    QTest::newRow("null check in capitals") << u"Exception: NULL CHECK operator used on a null value"_s << 3
                                            << u"NULL CHECK operator used on a null value"_s;
    QTest::newRow("other error") << u"Exception: Hub is warming up"_s << 1 << u"Hub is warming up"_s;
}

void CallServiceTest::nullCheckFailuresAreTriedThreeTimes()
{
    QFETCH(QString, error);
    QFETCH(int, tries);
    QFETCH(QString, logged);

    Office office;
    ManualClock clock;
    Client amira(office.server, u"tok-amira"_s, &clock);
    amira.hub().setHandshakeError(error);
    const auto done = started(amira.service->ensureConnected());
    // There is one pause less than there are tries: three tries need two advances, and with one
    // try the loop does not run.
    for (int i = 1; i < tries; ++i) {
        QTRY_COMPARE(amira.negotiates(), i);
        // The pause must be pending before the clock moves; advancing too early would pass the
        // moment by, and the timer set afterwards would never fire.
        QTRY_COMPARE(clock.timeToNextTimer(), HubKeeper::kNullCheckPause);
        clock.advance(HubKeeper::kNullCheckPause);
    }
    QTRY_VERIFY(*done);
    QCOMPARE(amira.negotiates(), tries);
    // When the quick tries are used up, the ordinary reconnect wait takes over with its first
    // value, and the failure is logged once for all the tries together.
    QCOMPARE(clock.timeToNextTimer(), 3s);
    QCOMPARE(diagCount("hub.connect.FAIL"_L1), 1);
    const QStringList lines = DiagLog::instance().dump().split(u'\n');
    const auto failLine = std::find_if(lines.cbegin(), lines.cend(), [](const QString& line) {
        return line.contains("hub.connect.FAIL"_L1);
    });
    QVERIFY(failLine != lines.cend());
    // The error as the hub gave it, without its first "Exception: ".
    QVERIFY2(failLine->contains(logged) && !failLine->contains("Exception: "_L1), qPrintable(*failLine));
    QCOMPARE(diagCount("[call]  reconnect.in  3s (attempt 1)"_L1), 1);
    // Drops the 3 second timer that is still pending on the manual clock.
    amira.service->dispose();
}

void CallServiceTest::failedStartsWaitLongerUntilAConnection()
{
    Office office;
    ManualClock clock;
    Client amira(office.server, u"tok-amira"_s, &clock);
    // With negotiate answering 503, a start fails before any hub connection exists, and each
    // failure leads to the next wait.
    office.server.setFault("POST", kNegotiate, RouteFault::withStatus(503));
    amira.connect();
    QVERIFY(!amira.service->connected());
    const QList<std::chrono::seconds> waits{3s, 5s, 10s, 20s, 30s, 60s, 60s};
    for (int i = 0; i < waits.size(); ++i) {
        QTRY_COMPARE(clock.timeToNextTimer(), waits.at(i));
        QCOMPARE(clock.activeTimerCount(), 1);
        // The first start was made by connect() and each later one by a timer, so there have been
        // i + 1 before this wait ends and i + 2 after it. The loop ends with eight failed starts.
        QCOMPARE(amira.negotiates(), i + 1);
        clock.advance(waits.at(i));
        QTRY_COMPARE(amira.negotiates(), i + 2);
    }
    // The sixth wait and every one after it: the last two of the loop, and the one the last failure set.
    QCOMPARE(diagCount("reconnect.in  60s (attempt 6)"_L1), 3);

    // A success resets the waits: the next loss waits 3 seconds again.
    office.server.clearFaults();
    // Makes sure the eighth failure has set its timer; the clock is advanced only then, and the
    // start it triggers succeeds.
    QTRY_COMPARE(clock.timeToNextTimer(), 60s);
    clock.advance(60s);
    QTRY_VERIFY(amira.service->connected());
    // A close by the server ends the connection for good, so the service's own timer has to bring
    // it back. A dropped connection, used in other tests, is taken up by the hub connection's own
    // reconnecting.
    amira.hub().closeConnection(amira.hub().connectionIds().first(), u"maintenance"_s);
    QTRY_VERIFY(!amira.service->connected());
    QTRY_COMPARE(clock.timeToNextTimer(), 3s);
    QCOMPARE(diagCount("[call]  hub.closed  "_L1), 1);
    amira.service->dispose();
}

void CallServiceTest::onlyObjectNoticesAreDelivered()
{
    Office office;
    Client amira(office.server, u"tok-amira"_s);
    QList<CallEvent> second;
    QObject::connect(amira.service.get(), &CallService::events,
                     [&](const CallEvent& e) { second.append(e); });
    amira.connect();
    HubServer& hub = amira.hub();
    // The outer array is the argument list. These four notices have a list, a text, nothing and a
    // text as first argument, and none of them may reach a listener.
    hub.sendToAll(u"callEnded"_s, QJsonArray{QJsonArray{u"c1"_s}});
    hub.sendToAll(u"callEnded"_s, QJsonArray{u"c1"_s});
    hub.sendToAll(u"callEnded"_s, QJsonArray{});
    hub.sendToAll(u"incomingCall"_s, QJsonArray{u"c1"_s});
    hub.sendToAll(u"callAccepted"_s, QJsonArray{QJsonObject{{u"callId"_s, u"c2"_s}}});
    hub.sendToAll(u"participantLeft"_s, QJsonArray{QJsonObject{{u"callId"_s, u"c2"_s}}});
    // An empty object still counts as an object, so the event is delivered with an empty call id.
    hub.sendToAll(u"callDeclined"_s, QJsonArray{QJsonObject{}});
    hub.sendToAll(u"callHandled"_s, QJsonArray{QJsonObject{{u"callId"_s, u"c3"_s}}});
    hub.sendToAll(u"incomingCall"_s,
                  QJsonArray{QJsonObject{{u"callId"_s, u"c4"_s}, {u"callerName"_s, u"Omar"_s}}});
    // Further arguments are ignored. Being sent last, this notice also shows by its arrival that
    // the malformed ones before it have been handled, so the count of 5 is final.
    hub.sendToAll(u"callEnded"_s, QJsonArray{QJsonObject{{u"callId"_s, u"other"_s}}, u"extra"_s});
    QTRY_COMPARE(amira.events.size(), 5);
    QCOMPARE(amira.eventLines(),
             QStringList({u"callAccepted c2"_s, u"participantLeft c2"_s, u"callDeclined "_s,
                          u"callHandled c3"_s, u"callEnded other"_s}));
    // Every listener hears every event, whatever its call id.
    QCOMPARE(second.size(), 5);
    QCOMPARE(amira.calls.size(), 1);
    QCOMPARE(amira.calls.first().callerName, u"Omar"_s);
}

void CallServiceTest::aCallRingsTheOthersAndTheirAnswersComeBack()
{
    Office office;
    Client amira(office.server, u"tok-amira"_s);
    Client amiraLaptop(office.server, u"tok-amira-2"_s);
    Client omar(office.server, u"tok-omar"_s);
    Client lina(office.server, u"tok-lina"_s);
    // All four must be connected before the call starts, since the tests below expect the ring to
    // reach open connections.
    amira.connect();
    amiraLaptop.connect();
    omar.connect();
    lina.connect();

    const std::optional<QJsonObject> answer = waitTask(omar.service->startCall(u"t1"_s, true));
    QVERIFY(answer);
    QCOMPARE(answer->value("ok"_L1), QJsonValue(true));
    const QString callId = answer->value("callId"_L1).toString();
    QVERIFY(!callId.isEmpty());
    QTRY_COMPARE(amira.calls.size(), 1);
    QTRY_COMPARE(amiraLaptop.calls.size(), 1);
    const IncomingCall ring = amira.calls.first();
    QCOMPARE(ring.callId, callId);
    QCOMPARE(ring.threadId, u"t1"_s);
    QCOMPARE(ring.callerName, u"Omar Khalil"_s);
    QVERIFY(ring.video);
    // Members are people, not devices: Amira's two connections and Omar's one make 2.
    QCOMPARE(ring.memberCount, 2);
    // The caller is not rung by his own call, and Lina is outside the thread. Both are checked
    // after Amira's devices have rung, so the board has already sent its notices.
    QVERIFY(omar.calls.isEmpty());
    QVERIFY(lina.calls.isEmpty());

    // Answered on one device: the caller hears of it, the other device stops ringing.
    waitTask(amira.service->accept(callId));
    QTRY_COMPARE(omar.eventLines(), QStringList{u"callAccepted "_s + callId});
    QTRY_COMPARE(amiraLaptop.eventLines(), QStringList{u"callHandled "_s + callId});
    // The device that answered gets neither the acceptance nor the notice to stop ringing.
    QVERIFY(amira.events.isEmpty());

    // Lina is added by e-mail and rings as a member of a call of three.
    QVERIFY(waitTask(omar.service->addParticipants(callId, {u"LINA@northwind.example"_s})));
    QTRY_COMPARE(lina.calls.size(), 1);
    QCOMPARE(lina.calls.first().memberCount, 3);
    waitTask(lina.service->decline(callId));
    // Omar's events pile up over the test, so the length is awaited first and then the newest line
    // is read.
    QTRY_COMPARE(omar.eventLines().size(), 2);
    QCOMPARE(omar.eventLines().last(), u"callDeclined "_s + callId);

    waitTask(amira.service->leave(callId));
    QTRY_COMPARE(omar.eventLines().size(), 3);
    QCOMPARE(omar.eventLines().last(), u"participantLeft "_s + callId);
    waitTask(omar.service->leave(callId));
    QVERIFY(office.board.call(callId)->ended);
    // The hub records invocations of all clients in the order of arrival, so this list mixes
    // Omar's, Amira's and Lina's calls.
    const QList<HubInvocation> sent = amira.hub().invocations();
    QStringList methods;
    for (const HubInvocation& i : sent)
        methods << i.target;
    QCOMPARE(methods, QStringList({u"StartCall"_s, u"Accept"_s, u"AddParticipants"_s, u"Decline"_s,
                                   u"Leave"_s, u"Leave"_s}));
    // The call id and the list of addresses are two arguments, so the addresses stay in an array
    // of their own.
    QCOMPARE(sent.at(2).arguments, QJsonArray({callId, QJsonArray{u"LINA@northwind.example"_s}}));
    QCOMPARE(diagCount(".FAIL"_L1), 0);
}

void CallServiceTest::startCallAnswersOnlyWithAnOkCall_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("accepted");
    // The accepted answer is handed on whole, with keys the client does not know, such as "extra".
    QTest::newRow("ok") << R"({"ok":true,"callId":"c9","extra":1})"_ba << true;
    QTest::newRow("no ok") << R"({"callId":"c9"})"_ba << false;
    QTest::newRow("ok false") << R"({"ok":false,"callId":"c9"})"_ba << false;
    // "ok" must be the JSON value true; the text "true" is turned down like a missing one.
    QTest::newRow("ok as text") << R"({"ok":"true","callId":"c9"})"_ba << false;
    QTest::newRow("a list") << R"([{"ok":true}])"_ba << false;
}

void CallServiceTest::startCallAnswersOnlyWithAnOkCall()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, accepted);
    Office office;
    const QJsonDocument doc = QJsonDocument::fromJson(answer);
    // An array has to be wrapped separately, because object() of such a document would be empty
    // and the row would test a different answer.
    office.board.setStartAnswer(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
    Client omar(office.server, u"tok-omar"_s);
    // There was no connect() before this: startCall brings the connection up itself.
    const std::optional<QJsonObject> got = waitTask(omar.service->startCall(u"t1"_s, false));
    QCOMPARE(got.has_value(), accepted);
    if (accepted)
        QCOMPARE(*got, doc.object());
    QCOMPARE(diagCount("start-bad"_L1), accepted ? 0 : 1);
    QCOMPARE(omar.hub().invocations(u"StartCall"_s).first().arguments, QJsonArray({u"t1"_s, false}));
}

void CallServiceTest::startCallWhileReconnectingGivesNothing()
{
    Office office;
    ManualClock clock;
    Client omar(office.server, u"tok-omar"_s, &clock);
    omar.connect();
    // Set after the first connection is up, so that the attempt to reconnect fails and the client
    // remains in the Reconnecting state.
    office.server.setFault("POST", kNegotiate, RouteFault::withStatus(503));
    omar.hub().dropConnection(omar.hub().connectionIds().first());
    QTRY_COMPARE(omar.negotiates(), 2);
    QCOMPARE(omar.service->connection()->state(), HubConnection::State::Reconnecting);
    // The call gives up at once instead of waiting for the hub. Nobody advances the manual clock
    // here, so waiting for the next attempt would not end.
    QVERIFY(!waitTask(omar.service->startCall(u"t1"_s, false)));
    QCOMPARE(diagCount("[call]  start.not-connected  hub is down"_L1), 1);
    QVERIFY(omar.hub().invocations(u"StartCall"_s).isEmpty());
    omar.service->dispose();
}

void CallServiceTest::invocationsWithoutAHubOnlyLog_data()
{
    // The method name chooses the call to make and is also the start of the log line that is
    // expected.
    QTest::addColumn<QString>("method");
    QTest::newRow("Accept") << u"Accept"_s;
    QTest::newRow("Decline") << u"Decline"_s;
    QTest::newRow("Leave") << u"Leave"_s;
    QTest::newRow("AddParticipants") << u"AddParticipants"_s;
}

void CallServiceTest::invocationsWithoutAHubOnlyLog()
{
    QFETCH(QString, method);
    Office office;
    ManualClock clock;
    Client amira(office.server, u"tok-amira"_s, &clock);
    office.server.setFault("POST", kNegotiate, RouteFault::withStatus(503));
    CallService& s = *amira.service;
    if (method == "AddParticipants"_L1) {
        // The caller learns that nothing was sent.
        QVERIFY(!waitTask(s.addParticipants(u"c1"_s, {u"x@y.example"_s})));
    } else {
        QCoro::Task<> task = method == "Accept"_L1    ? s.accept(u"c1"_s)
                             : method == "Decline"_L1 ? s.decline(u"c1"_s)
                                                      : s.leave(u"c1"_s);
        // The task can be moved but not copied, so it is handed over to waitTask.
        waitTask(std::move(task));
    }
    // It tried to connect first.
    QCOMPARE(amira.negotiates(), 1);
    QCOMPARE(diagCount("[call]  "_L1 + method + ".no-conn  hub is down"_L1), 1);
    amira.service->dispose();

    // A service made without an organisation only logs.
    CallService none;
    waitTask(none.decline(u"c1"_s));
    // Both services write the same text for Decline, so that row finds two lines; in the other
    // rows the second service's line is the single one.
    QCOMPARE(diagCount("[call]  Decline.no-conn  hub is down"_L1), method == "Decline"_L1 ? 2 : 1);
}

void CallServiceTest::aRefusedInvocationIsLogged()
{
    Office office;
    Client amira(office.server, u"tok-amira"_s);
    amira.connect();
    // The switchboard knows no such call.
    waitTask(amira.service->accept(u"nope"_s));
    // accept() returns nothing, so a refusal by the hub shows up in the log alone, together with
    // the hub's message.
    QCOMPARE(diagCount("[call]  Accept.FAIL  "_L1), 1);
    QVERIFY(DiagLog::instance().dump().contains("No such call."_L1));
}

void CallServiceTest::aCallWithNobodyLeftOnTheLineEnds()
{
    Office office;
    Client amira(office.server, u"tok-amira"_s);
    amira.connect();
    // Lina rings from somewhere that is not on the line, as the demo's colleague does.
    const QString id = office.board.ring(u"u-lina"_s, u"t1"_s, false, {u"u-amira"_s});
    QTRY_COMPARE(amira.calls.size(), 1);
    waitTask(amira.service->accept(id));
    // The call stays open after the answer although the caller has no connection; it ends when
    // Amira, the last one on it, leaves.
    QVERIFY(!office.board.call(id)->ended);
    waitTask(amira.service->leave(id));
    QVERIFY(office.board.call(id)->ended);
}

void CallServiceTest::aDroppedConnectionComesBack()
{
    Office office;
    Client amira(office.server, u"tok-amira"_s);
    amira.connect();
    amira.hub().dropConnection(amira.hub().connectionIds().first());
    QTRY_COMPARE(diagCount("[call]  hub.reconnected"_L1), 1);
    QTRY_VERIFY(amira.service->connected());
    // Rung after the reconnect, to show that the handlers still work on the new connection and not
    // just that it is open.
    const QString callId = office.board.ring(u"u-omar"_s, u"t1"_s, false, {u"u-amira"_s});
    QTRY_COMPARE(amira.calls.size(), 1);
    QCOMPARE(amira.calls.first().callId, callId);
}

void CallServiceTest::disconnectStaysQuietUntilAsked()
{
    Office office;
    ManualClock clock;
    Client amira(office.server, u"tok-amira"_s, &clock);
    amira.connect();
    amira.service->disconnect();
    QVERIFY(!amira.service->connected());
    QTRY_COMPARE(amira.hub().connectionCount(), 0);
    // A deliberate disconnect must leave no reconnect timer behind, unlike a close by the server,
    // which sets one of 3 seconds.
    QTRY_COMPARE(clock.activeTimerCount(), 0);
    QCOMPARE(diagCount("reconnect.in"_L1), 0);
    office.board.ring(u"u-omar"_s, u"t1"_s, false, {u"u-amira"_s});
    QTest::qWait(50);
    QVERIFY(amira.calls.isEmpty());

    amira.connect();
    QVERIFY(amira.service->connected());
    // The first connect and this one: asking again after a disconnect is allowed, which is the
    // difference from dispose().
    QCOMPARE(amira.negotiates(), 2);

    // Disconnected while a start waits: that start schedules nothing either.
    amira.service->disconnect();
    amira.hub().setHandshakeError(u"Exception: Hub is warming up"_s);
    const auto done = started(amira.service->ensureConnected());
    // Called while the start is still running. Its failure would normally set the 3 second timer,
    // so the start has to notice that it is no longer wanted.
    amira.service->disconnect();
    QTRY_VERIFY(*done);
    QTest::qWait(50);
    QCOMPARE(clock.activeTimerCount(), 0);
}

void CallServiceTest::disposeLeavesNothingRunning()
{
    Office office;
    ManualClock clock;
    Client amira(office.server, u"tok-amira"_s, &clock);
    amira.connect();
    // The spies are created after connecting, so they record what dispose() and the later attempt
    // emit and nothing from the start.
    QSignalSpy closed(amira.service.get(), &CallService::closed);
    QSignalSpy changed(amira.service.get(), &CallService::changed);
    amira.service->dispose();
    QCOMPARE(closed.size(), 1);
    QTRY_COMPARE(amira.hub().connectionCount(), 0);
    QCOMPARE(clock.activeTimerCount(), 0);
    amira.connect();
    // Still 1: a disposed service finishes the request without trying the server, and does not
    // announce a change either.
    QCOMPARE(amira.negotiates(), 1);
    QVERIFY(changed.isEmpty());

    // Disposed while its own timer waits: the timer goes too.
    office.server.setFault("POST", kNegotiate, RouteFault::withStatus(503));
    Client waiting(office.server, u"tok-omar"_s, &clock);
    waiting.connect();
    // The clock is shared with the first client, whose timers are gone, so this one belongs to the
    // waiting service.
    QCOMPARE(clock.activeTimerCount(), 1);
    waiting.service->dispose();
    QCOMPARE(clock.activeTimerCount(), 0);
}

void CallServiceTest::organisationSwitchUsesTheNewServerAndToken()
{
    SessionHarness h;
    TestOrgServer other;
    // Placed in the stored values before AppSession is built, so that the session is restored as
    // signed in without a login.
    h.fake->values.insert(u"access_token"_s, u"tok-a"_s);
    h.server->hub(kHub).setAcceptedTokens({u"tok-a"_s});
    other.hub(kHub).setAcceptedTokens({u"tok-b"_s});
    other.routeJson("POST", u"/api/account/login"_s, loginAnswer(u"tok-b"_s, u"u-b"_s));
    AppSession app(h);
    QVERIFY(app.restored().isAuthenticated());
    const std::shared_ptr<CallService> first = app.container.read(callServiceProvider);
    // Nothing here asks for a connection: reading the provider is enough to start one.
    QVERIFY(AppSession::waitUntil([&] { return h.server->hub(kHub).connectionCount() == 1; }));

    // Another organisation chosen under the same session: the old hub stops, the new one stays untried.
    app.selectOrganisation(other.baseUrl());
    // The trailing underscore is needed because `unsigned` is a keyword.
    const std::shared_ptr<CallService> unsigned_ = app.container.read(callServiceProvider);
    QVERIFY(unsigned_ != first);
    QVERIFY(AppSession::waitUntil([&] { return h.server->hub(kHub).connectionCount() == 0; }));
    QVERIFY(first->isDisposed());
    waitTask(unsigned_->accept(u"c1"_s));
    // No negotiate at all means that the token of the first organisation was never presented to
    // the second one.
    QCOMPARE(other.requests("POST", kNegotiate).size(), 0);

    waitTask(app.auth().signOut());
    QVERIFY(waitTask(app.auth().signIn(u"u-b"_s, u"pw"_s)).isSuccess());
    // The provider is read again after signing in, so that a service for the new session exists
    // and connects.
    app.container.read(callServiceProvider);
    QVERIFY(AppSession::waitUntil([&] { return other.hub(kHub).connectionCount() == 1; }));
    QCOMPARE(other.hub(kHub).accessToken(other.hub(kHub).connectionIds().first()), u"tok-b"_s);
    QCOMPARE(h.server->hub(kHub).connectionCount(), 0);

    // Signed out: the service is stopped and a new read connects nowhere.
    waitTask(app.auth().signOut());
    QVERIFY(AppSession::waitUntil([&] { return other.hub(kHub).connectionCount() == 0; }));
    waitTask(app.container.read(callServiceProvider)->ensureConnected());
    QTest::qWait(50);
    // This list keeps closed connections too, as it still holds one while connectionCount() is 0.
    // A size of 1 therefore proves that the signed-out service did not connect even briefly.
    QCOMPARE(other.hub(kHub).allConnectionIds().size(), 1);
}

QTEST_MAIN(CallServiceTest)
#include "tst_call_service.moc"
