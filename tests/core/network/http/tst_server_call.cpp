/*
 * Checks how the rules of a ServerCall turn an HTTP answer into a value or an error, and how
 * fallbacks, failure sentences and status groups behave around it. callWith() builds a call from
 * the name of a rule, a local test server gives the answers of a table row, and the outcome is
 * compared as one string. Small coroutines that answer, refuse or fail stand in for repository
 * work in the fallback tests. Routes are set before the request they serve, and setting one again
 * changes the next answer.
 */
#include "core/errors/or_fallback.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "core/network/http/status_group.h"
#include "core/offline/connectivity.h"
#include "org_server/test_org_server.h"
#include "repository_table.h"
#include "task_wait.h"

#include <QTest>

#include <map>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

const QString kCurrent = u"/api/thing"_s;
const QString kOlder = u"/Legacy/Thing"_s;

// A refusal of a kind of its own, so that a table row can tell it from ServerRefusal.
struct OwnRefusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The call of each rule a repository can give, reading the answer's "v" on success.
ServerCall<QString> callWith(const QString& rule)
{
    // The rules shared by all rows: status 200 with an object as its body, and on failure the
    // server's message or else this sentence. A name that matches no branch below, such as
    // "plain", leaves the call like this.
    ServerCall<QString> call{
        .path = kCurrent,
        .success = Success::exactly200(AnswerBody::object),
        .failure = FailureText::serverMessageOr(u"Failed to load the thing"_s),
        .read =
            [](const HttpResponse& r) { return u"value "_s + r.data.toObject().value("v"_L1).toString(); },
    };
    // A second address to ask when the first one answers 404.
    if (rule == "older address"_L1)
        call.olderPath = kOlder;
    // Turns two refusals into a normal result: 404 and 410 give "gone", and the body is not read
    // for "v".
    if (rule == "gone is done"_L1)
        call.valueFor = {{404, u"gone"_s}, {410, u"gone"_s}};
    if (rule == "own refusal"_L1)
        call.refuseFor = {{403, [](const HttpResponse&) { throw OwnRefusal("own"); }}};
    // This handler returns instead of throwing, so the refusal goes on to the general failure
    // text.
    if (rule == "refusal that looks on"_L1)
        call.refuseFor = {{403, [](const HttpResponse&) {}}};
    // For answers that carry a refusal under status 200. then() puts the check in front of the
    // reader: {"success":false,"errorMessage":"Locked"} ends as an error with the text Locked,
    // while an answer that passes is read for "v" as before.
    if (rule == "refusal inside the answer"_L1) {
        const RefusalInAnswer inAnswer{.falseFlags = {"success"_L1, "status"_L1},
                                       .errorCode = true,
                                       .message = {.keys = {MessageKey::errorMessage}},
                                       .otherwise = u"Failed to load the thing"_s};
        call.read = inAnswer.then(call.read);
    }
    return call;
}

std::shared_ptr<HttpClient> clientFor(const QUrl& baseUrl)
{
    HttpClientOptions options;
    options.baseUrl = baseUrl;
    return HttpClient::create(options);
}

// The call is taken by value and so lives in the coroutine while it is suspended; the client is a
// reference and must outlive the task. OwnRefusal becomes a string here, and other exceptions are
// left to outcomeOf().
QCoro::Task<QString> described(HttpClient& http, ServerCall<QString> call)
{
    try {
        co_return co_await http.call(call);
    } catch (const OwnRefusal&) {
        co_return u"own refusal"_s;
    }
}

// Gives 1 on a 200, so a test can tell a real answer from the -1 of kept().
QCoro::Task<int> answered(HttpClient& http)
{
    const ServerCall<int> call{
        .path = kCurrent,
        .success = Success::exactly200(),
        .failure = FailureText::fixed(u"Failed"_s),
        .read = [](const HttpResponse&) { return 1; },
    };
    co_return co_await http.call(call);
}

// The co_return is not reached, but it makes this a coroutine. Without it the exception would
// leave the call itself instead of arriving through the task.
QCoro::Task<int> refused(QString text)
{
    throw ServerRefusal(text);
    co_return 0;
}

// The fallback value for orWhenUnreachable(). It takes the exception without looking at it.
QCoro::Task<int> kept(std::exception_ptr)
{
    co_return -1;
}

// A coroutine for the same reason as refused(), here without a result. Its exception is neither a
// refusal nor a client error.
QCoro::Task<> failingStep()
{
    throw std::runtime_error("disk full");
    co_return;
}

} // namespace

class ServerCallTest : public QObject {
    Q_OBJECT

private slots:
    void rulesDecideTheOutcome_data();
    void rulesDecideTheOutcome();
    void olderAddressIsAskedOnlyAfterA404();
    void everyAnswerIsSeenBeforeItIsJudged();
    void unreachableServerGivesTheFallback();
    void failureSentencesNameTheStatus_data();
    void failureSentencesNameTheStatus();
    void operationWithoutResultNeverFails();
    void headersOfOneCallGoOverTheClientsOwn();
    void statusGroupsHoldTheirStatuses_data();
    void statusGroupsHoldTheirStatuses();
};

void ServerCallTest::rulesDecideTheOutcome_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // For the older address: its answer, 0 when it is not served.
    QTest::addColumn<int>("olderStatus");
    QTest::addColumn<QString>("expected");

    // Expected texts start with "value " when the reader ran and with "error: " when the call
    // failed.
    QTest::newRow("plain success") << u"plain"_s << 200 << R"({"v":"a"})"_ba << 0 << u"value a"_s;
    QTest::newRow("plain refusal") << u"plain"_s << 404 << R"({"message":"Nope"})"_ba << 0
                                   << u"error: Nope"_s;
    // The second address answers {"v":"old"} whatever its status, so "value old" proves that it
    // was asked.
    QTest::newRow("older address after a 404")
        << u"older address"_s << 404 << QByteArray() << 200 << u"value old"_s;
    // The sentence names 400, the status of the second answer, and not the 404 that led there.
    // That answer has no message, so the fallback sentence is used.
    QTest::newRow("older address refuses in its own words")
        << u"older address"_s << 404 << QByteArray() << 400 << u"error: Failed to load the thing (400)."_s;
    // The second address would answer 200 here, so the error shows that a 409 does not lead to it.
    QTest::newRow("older address not asked after another refusal")
        << u"older address"_s << 409 << QByteArray() << 200 << u"error: Failed to load the thing (409)."_s;
    QTest::newRow("gone is done (404)") << u"gone is done"_s << 404 << QByteArray() << 0 << u"gone"_s;
    QTest::newRow("gone is done (410)")
        << u"gone is done"_s << 410 << R"({"message":"x"})"_ba << 0 << u"gone"_s;
    QTest::newRow("gone rule leaves other refusals")
        << u"gone is done"_s << 409 << QByteArray() << 0 << u"error: Failed to load the thing (409)."_s;
    QTest::newRow("own refusal for its status")
        << u"own refusal"_s << 403 << QByteArray() << 0 << u"own refusal"_s;
    // The handler is set for 403 alone, so a 400 keeps the ordinary path and the server's own
    // message.
    QTest::newRow("own refusal only for its status")
        << u"own refusal"_s << 400 << R"({"message":"Bad"})"_ba << 0 << u"error: Bad"_s;
    QTest::newRow("a refusal that returns leaves the failure text")
        << u"refusal that looks on"_s << 403 << R"({"message":"Closed"})"_ba << 0 << u"error: Closed"_s;
    QTest::newRow("success flag false")
        << u"refusal inside the answer"_s << 200 << R"({"success":false,"errorMessage":"Locked"})"_ba << 0
        << u"error: Locked"_s;
    // A message of blanks counts as none. The fallback sentence has no status in brackets here,
    // unlike the rows with a failing status.
    QTest::newRow("status flag false without a message")
        << u"refusal inside the answer"_s << 200 << R"({"status":false,"errorMessage":"  "})"_ba << 0
        << u"error: Failed to load the thing."_s;
    // The code is found although it is spelt with a capital E and given as text. The "v" beside it
    // is not read, because the check comes first.
    QTest::newRow("error code of 400 or more")
        << u"refusal inside the answer"_s << 200 << R"({"ErrorCode":"409","v":"a"})"_ba << 0
        << u"error: Failed to load the thing."_s;
    // A code of 0 is below 400 and the flag is true, so neither check refuses and the reader runs.
    QTest::newRow("error code below 400 is a success")
        << u"refusal inside the answer"_s << 200 << R"({"errorCode":0,"success":true,"v":"a"})"_ba << 0
        << u"value a"_s;
}

void ServerCallTest::rulesDecideTheOutcome()
{
    QFETCH(QString, rule);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, olderStatus);
    QFETCH(QString, expected);
    TestOrgServer server;
    // The handler copies the row's values, so it doesn't depend on the fetched variables.
    server.route("GET", kCurrent, [=](const RecordedRequest&) { return testing::tableAnswer(status, body); });
    // With 0 the second address gets no route at all, which is different from one that answers
    // with an error.
    if (olderStatus > 0)
        server.route("GET", kOlder, [=](const RecordedRequest&) {
            return testing::tableAnswer(olderStatus, R"({"v":"old"})"_ba);
        });
    const std::shared_ptr<HttpClient> http = clientFor(server.baseUrl());
    QCOMPARE(testing::outcomeOf(described(*http, callWith(rule))), expected);
}

void ServerCallTest::olderAddressIsAskedOnlyAfterA404()
{
    TestOrgServer server;
    // The route takes any method, so a repeat sent with the wrong one would still be answered and
    // would then be missed by the look for a POST below.
    server.route("*", kCurrent, [](const RecordedRequest&) { return testing::tableAnswer(404, "{}"); });
    server.route("*", kOlder,
                 [](const RecordedRequest&) { return testing::tableAnswer(200, R"({"v":"b"})"); });
    const std::shared_ptr<HttpClient> http = clientFor(server.baseUrl());
    ServerCall<QString> call = callWith(u"older address"_s);
    call.method = "POST";
    // The blank in the value shows that the query is carried over in full: it is compared decoded,
    // as "7 8".
    call.query = {{u"id"_s, u"7 8"_s}};
    call.jsonText = R"({"k":1})"_ba;
    QCOMPARE(testing::waitTask(http->call(call)), u"value b"_s);
    // The same request, at the other address.
    const RecordedRequest older = server.lastRequest("POST", kOlder);
    QCOMPARE(older.body, R"({"k":1})"_ba);
    QCOMPARE(older.query.toString(QUrl::FullyDecoded), u"id=7 8"_s);
    // One request to each address, with no further attempt.
    QCOMPARE(server.requests().size(), 2);

    // The first address now answers, and the same call must go back to it: an earlier 404 is not
    // remembered.
    server.route("*", kCurrent,
                 [](const RecordedRequest&) { return testing::tableAnswer(200, R"({"v":"c"})"); });
    QCOMPARE(testing::waitTask(http->call(call)), u"value c"_s);
    // Still the single request from the first call, so the second address was not asked again.
    QCOMPARE(server.requests("POST", kOlder).size(), 1);
}

void ServerCallTest::everyAnswerIsSeenBeforeItIsJudged()
{
    TestOrgServer server;
    server.route("GET", kCurrent, [](const RecordedRequest&) { return testing::tableAnswer(404, "{}"); });
    server.route("GET", kOlder, [](const RecordedRequest&) { return testing::tableAnswer(409, "{}"); });
    const std::shared_ptr<HttpClient> http = clientFor(server.baseUrl());
    ServerCall<QString> call = callWith(u"older address"_s);
    QList<int> seen;
    // Writes into a local list by reference, so the call has to be finished, as outcomeOf() sees
    // to, before the list is read or goes away.
    call.onAnswer = [&seen](const HttpResponse& r) { seen.append(r.status); };
    QCOMPARE(testing::outcomeOf(http->call(call)), u"error: Failed to load the thing (409)."_s);
    // The answer that was judged, once: the older address's.
    QCOMPARE(seen, QList<int>{409});
}

void ServerCallTest::unreachableServerGivesTheFallback()
{
    // The address of a server that has been destroyed again: its form is valid, but nothing
    // listens there and the connection fails.
    QUrl closed;
    {
        TestOrgServer gone;
        closed = gone.baseUrl();
    }
    const std::shared_ptr<HttpClient> nowhere = clientFor(closed);
    // The answer would have been 1, so -1 can only come from the fallback.
    QCOMPARE(testing::waitTask(orWhenUnreachable<int>(answered(*nowhere), &kept)), -1);

    // The server's word is never the server's absence, whatever it reads like.
    QVERIFY_THROWS_EXCEPTION(
        ServerRefusal, testing::waitTask(orWhenUnreachable<int>(refused(u"Host unreachable"_s), &kept)));

    // An answer the client raises for a fault of the server passes through unless it means "not there".
    TestOrgServer server;
    // A 501 says that a server is there and can't do this, so the exception passes through. The
    // 503 set afterwards counts as unreachable and gives -1.
    server.route("GET", kCurrent, [](const RecordedRequest&) { return testing::tableAnswer(501, "{}"); });
    const std::shared_ptr<HttpClient> http = clientFor(server.baseUrl());
    QVERIFY_THROWS_EXCEPTION(HttpClientException,
                             testing::waitTask(orWhenUnreachable<int>(answered(*http), &kept)));
    server.route("GET", kCurrent, [](const RecordedRequest&) { return testing::tableAnswer(503, "{}"); });
    QCOMPARE(testing::waitTask(orWhenUnreachable<int>(answered(*http), &kept)), -1);
}

void ServerCallTest::failureSentencesNameTheStatus_data()
{
    // The enum travels through the table as an int and is cast back in the test.
    QTest::addColumn<int>("wording");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << int(StatusWording::plain) << 415 << u"Preview failed (415)."_s;
    // Status 0 stands for no answer: the brackets go, while the full stop of this wording stays.
    QTest::newRow("plain without an answer") << int(StatusWording::plain) << 0 << u"Preview failed."_s;
    QTest::newRow("HTTP") << int(StatusWording::http) << 400 << u"Preview failed (HTTP 400)."_s;
    // The label wordings have no full stop at the end, unlike plain and HTTP.
    QTest::newRow("label") << int(StatusWording::label) << 409 << u"Preview failed (409)"_s;
    QTest::newRow("HTTP label") << int(StatusWording::httpLabel) << 400 << u"Preview failed (HTTP 400)"_s;
    QTest::newRow("label without an answer") << int(StatusWording::httpLabel) << 0 << u"Preview failed"_s;
    // This wording leaves the status out even when there is one.
    QTest::newRow("none") << int(StatusWording::none) << 500 << u"Preview failed"_s;
}

void ServerCallTest::failureSentencesNameTheStatus()
{
    QFETCH(int, wording);
    QFETCH(int, status);
    QFETCH(QString, expected);
    QCOMPARE(statusFailure(u"Preview failed"_s, status, StatusWording(wording)), expected);
}

void ServerCallTest::operationWithoutResultNeverFails()
{
    QList<std::exception_ptr> reported;
    // waitTask() returning without an exception is the first half of the check; the list then
    // shows that the failure was reported exactly once.
    testing::waitTask(orFallback(failingStep(), [&](std::exception_ptr e) { reported.append(e); }));
    QCOMPARE(reported.size(), 1);
    // Throwing the stored pointer again shows that the reported exception kept its type.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, std::rethrow_exception(reported.first()));
    // Without a report it is only swallowed.
    testing::waitTask(orFallback(failingStep()));
}

void ServerCallTest::headersOfOneCallGoOverTheClientsOwn()
{
    TestOrgServer server;
    server.route("GET", kCurrent,
                 [](const RecordedRequest&) { return testing::tableAnswer(200, R"({"v":"a"})"); });
    HttpClientOptions options;
    options.baseUrl = server.baseUrl();
    // One header that the call leaves alone and one that it replaces.
    options.headers = {{"Accept", "application/json"}, {"X-Client", "shared"}};
    const std::shared_ptr<HttpClient> http = HttpClient::create(options);
    ServerCall<QString> call = callWith(u"plain"_s);
    // "x-client" is spelt differently from the client's "X-Client" on purpose of the check: header
    // names ignore case, so it must replace that header and not go out beside it.
    call.headers = {{"Authorization", "Bearer t1"}, {"x-client", "own"}};
    QCOMPARE(testing::waitTask(http->call(call)), u"value a"_s);
    const RecordedRequest sent = server.lastRequest("GET", kCurrent);
    QCOMPARE(sent.header("Authorization"), "Bearer t1"_ba);
    QCOMPARE(sent.header("X-Client"), "own"_ba);
    QCOMPARE(sent.header("Accept"), "application/json"_ba);

    // They belong to that call only.
    QCOMPARE(testing::waitTask(http->call(callWith(u"plain"_s))), u"value a"_s);
    const RecordedRequest next = server.lastRequest("GET", kCurrent);
    // The second call goes through the same client, so a header that had leaked into the client's
    // own set would show up here.
    QCOMPARE(next.header("Authorization"), QByteArray());
    QCOMPARE(next.header("X-Client"), "shared"_ba);
}

void ServerCallTest::statusGroupsHoldTheirStatuses_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QList<int>>("inside");
    QTest::addColumn<QList<int>>("outside");

    // A positive number counts as an answer, however odd; 0 and -1 do not.
    QTest::newRow("answered") << u"answered"_s << QList<int>{1, 200, 404, 599} << QList<int>{0, -1};
    QTest::newRow("success") << u"success"_s << QList<int>{200, 204, 299} << QList<int>{0, 199, 300, 404};
    // 600 is inside, so this group does not end at 599.
    QTest::newRow("server fault") << u"server fault"_s << QList<int>{500, 503, 599, 600}
                                  << QList<int>{0, 200, 404, 499};
    // Only 502, 503 and 504 belong here. The neighbours 501 and 505 are server faults but not
    // gateway failures.
    QTest::newRow("gateway failure") << u"gateway failure"_s << QList<int>{502, 503, 504}
                                     << QList<int>{0, 500, 501, 505, 408};
    QTest::newRow("listed") << u"409 412"_s << QList<int>{409, 412} << QList<int>{0, 410, 411, 413};
    // Both ends of a range belong to it: 300 and 399 are inside, 299 and 400 are not.
    QTest::newRow("range") << u"300 to 399"_s << QList<int>{300, 350, 399} << QList<int>{299, 400};
    // Joining gives the union, so 408 comes in beside the gateway statuses and nothing between
    // them is added.
    QTest::newRow("joined") << u"408 and gateway"_s << QList<int>{408, 502, 504}
                            << QList<int>{0, 407, 409, 500, 501, 505};
}

void ServerCallTest::statusGroupsHoldTheirStatuses()
{
    QFETCH(QString, group);
    QFETCH(QList<int>, inside);
    QFETCH(QList<int>, outside);
    // The table carries names, and this map turns them into groups. A new row needs an entry with
    // the same text here.
    const std::map<QString, StatusGroup> groups{
        {u"answered"_s, StatusGroup::answered()},
        {u"success"_s, StatusGroup::success()},
        {u"server fault"_s, StatusGroup::serverFault()},
        {u"gateway failure"_s, StatusGroup::gatewayFailure()},
        {u"409 412"_s, StatusGroup{409, 412}},
        {u"300 to 399"_s, StatusGroup::range(300, 399)},
        {u"408 and gateway"_s, StatusGroup{408} + StatusGroup::gatewayFailure()},
    };
    // at() throws for a name that is not in the map, where operator[] could not be used on a const
    // map. The reference stays valid because the map lives to the end of the test.
    const StatusGroup& tested = groups.at(group);
    // The status is given as the failure message, since the loop would otherwise not show which
    // value failed.
    for (const int status : inside)
        QVERIFY2(tested.contains(status), qPrintable(QString::number(status)));
    for (const int status : outside)
        QVERIFY2(!tested.contains(status), qPrintable(QString::number(status)));
}

// This test has a main function of its own, so it is built as a program apart from other tests.
QTEST_GUILESS_MAIN(ServerCallTest)
#include "tst_server_call.moc"
