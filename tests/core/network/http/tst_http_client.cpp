/*
 * Drives the HTTP client against a local test server and checks what went over the wire, what the
 * caller got back and what was left behind in the keyring, the online marker, the sign-out count
 * and the diagnostics log. A typical test builds its own HttpHarness, adjusts storage, company,
 * screen or clock, registers routes, and only then asks for a client. It blocks on the request's
 * coroutine with waitTask, or with failureOf where an exception is expected, and then reads the
 * request the server recorded. Three tests need something else: two leave a request pending while
 * a clock or cancel token acts on it, and some build requests or responses by hand without any
 * server. DiagLog is shared by the whole process, so it is emptied before every test row.
 */
#include "http_harness.h"

#include "core/diag/diag_log.h"
#include "core/network/http/access_denied_exception.h"
#include "core/network/http/diag_http_interceptor.h"
#include "core/util/clock.h"
#include "session/server_status_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Turns an expected failure into a value, so that a test can check kind, status and cause in plain
// statements. The exception is returned as a copy because the caught object does not outlive its
// handler. An exception of another type passes straight through and fails the test.
HttpClientException failureOf(QCoro::Task<HttpResponse> task)
{
    try {
        // A QCoro task can be moved but not copied, hence the move; the request's exception comes
        // out of this wait.
        waitTask(std::move(task));
    } catch (const HttpClientException& e) {
        return e;
    }
    // Reached only when the request succeeded. Without this throw, a request that wrongly succeeds
    // would have no exception to return. It stands outside the try block and is not an
    // HttpClientException, so it cannot be mistaken for the expected failure.
    throw std::runtime_error("The request did not fail");
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared
// here. A slot whose name ends in _data fills the table for the slot without that ending, which
// then runs once per row. A new test therefore needs its declaration in this section, and its
// table must keep the matching name.
class HttpClientTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The server's own status paths, which the application's library registers as it loads.
    void initTestCase() { registerServerStatusPaths(); }
    // Qt Test calls this before each row, not just before each function. The diagnostics tests
    // search the whole dump, so lines left by an earlier row could satisfy or break their checks.
    void init() { DiagLog::instance().clear(); }

    void headersFollowTheirRules_data();
    void headersFollowTheirRules();
    void correlationIdIsNewForEveryRequest();
    void signInHeadersStayOnTheOrganisationsHost();
    void requestsKnowWhetherTheyGoToTheBaseHost_data();
    void requestsKnowWhetherTheyGoToTheBaseHost();
    void headerReadFailureFailsTheRequest();
    void requestsReadEachKeyringEntryOnce();
    void signInHeadersFollowEveryStoreChange_data();
    void signInHeadersFollowEveryStoreChange();
    void unauthorizedSignsOutOutsideSignInPaths_data();
    void unauthorizedSignsOutOutsideSignInPaths();
    void forbiddenBecomesAccessDenied_data();
    void forbiddenBecomesAccessDenied();
    void statusesDecideAnswerOrFailure_data();
    void statusesDecideAnswerOrFailure();
    void receiveTimeoutUsesTheClock();
    void cancelledRequestFailsWithCancel();
    void bodiesAndMultipart();
    void largeAnswersArriveWhole_data();
    void largeAnswersArriveWhole();
    void diagnosticsLinesDescribeTraffic();
    void objectSummaryListsFirstKeysAsWritten_data();
    void objectSummaryListsFirstKeysAsWritten();
    void tokenNeverReachesDiagnostics();
};

// Each row sets up a session and names the headers that must and must not go out. The test body
// also uses the present list to decide which exact values to compare, so a header missing from
// both lists may go unchecked.
void HttpClientTest::headersFollowTheirRules_data()
{
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // Expected in every row, since these four depend on neither the token, the user, the company
    // nor the screen.
    const QStringList always{"X-Device-Fingerprint", "X-Device-Name", "X-Correlation-Id", "X-Client-Source"};
    // The blanks around the company id are deliberate: the test expects the header to hold "c-42",
    // so the value has to be trimmed before it is sent.
    QTest::newRow("member, company and screen")
        << true << "u-17"
        << " c-42 "
        << "MeetingsScreen" << always + QStringList{"Authorization",   "X-Desktop-UserId", "X-Desktop-User",
                                                    "X-Desktop-Email", "X-Company-Id",     "X-Client-Screen"}
        << QStringList{};
    // Token and user are independent: without a token only Authorization drops out, and the user
    // headers still go.
    QTest::newRow("no token") << false << "u-17"
                              << ""
                              << ""
                              << always + QStringList{"X-Desktop-UserId", "X-Desktop-User", "X-Desktop-Email"}
                              << QStringList{"Authorization", "X-Company-Id", "X-Client-Screen"};
    // An empty user id suppresses its own header but not the user's name. A company of three
    // blanks counts as none once trimmed. The screen header is sent too, though this row does not
    // list it.
    QTest::newRow("guest: empty user id, blank company")
        << true << ""
        << "   "
        << "GuestJoin" << always + QStringList{"Authorization", "X-Desktop-User"}
        << QStringList{"X-Desktop-UserId", "X-Company-Id"};
    // One character over the limit. The header is left out altogether, not cut to 200; the last
    // row shows that exactly 200 still pass.
    QTest::newRow("screen of 201 characters")
        << true << "u-17"
        << "" << QString(201, QLatin1Char('a')) << always << QStringList{"X-Client-Screen"};
    // The accented letter lies outside ASCII, and one such character is enough to drop the header.
    QTest::newRow("screen with non-ASCII")
        << true << "u-17"
        << "" << QStringLiteral("Réunions") << always << QStringList{"X-Client-Screen"};
    QTest::newRow("screen of 200 characters")
        << true << "u-17"
        << "" << QString(200, QLatin1Char('b')) << always + QStringList{"X-Client-Screen"} << QStringList{};
}

// Sends one GET per row with the session the row describes, then checks presence first and exact
// values second.
void HttpClientTest::headersFollowTheirRules()
{
    QFETCH(bool, withToken);
    QFETCH(QString, userId);
    QFETCH(QString, company);
    QFETCH(QString, screen);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    HttpHarness h;
    // The change is made in the storage under the store, before the first request. The store keeps
    // copies of what it has read, so a later change here would go unnoticed.
    if (!withToken)
        h.secure.storage->values.remove(QStringLiteral("access_token"));
    // Inserted even when empty, so the guest row tests an entry that exists with no text, not a
    // missing one.
    h.secure.storage->values.insert(QStringLiteral("user_id"), userId);
    h.company = company;
    h.screen = screen;
    h.server->routeJson("GET", "/api/meetings", QJsonObject{{"ok", true}});

    HttpRequestOptions options;
    // The caller's company header is written in lower case to show that names match whatever their
    // case: in the first row the session's "c-42" replaces "set-by-caller". X-Custom has no
    // counterpart in the session and must come through unchanged.
    options.headers = {{"x-company-id", "set-by-caller"}, {"X-Custom", "kept"}};
    const HttpResponse r = waitTask(h.client()->get(QStringLiteral("/api/meetings"), {}, options));
    QCOMPARE(r.status, 200);
    const RecordedRequest sent = h.server->lastRequest("GET", "/api/meetings");

    for (const QString& name : present)
        QVERIFY2(sent.hasHeader(name.toLatin1()), qPrintable(name));
    // With no company in the session there is nothing to replace the caller's own X-Company-Id, so
    // that header counts as absent when it still holds "set-by-caller". For other names, absent
    // means not sent.
    for (const QString& name : absent)
        QVERIFY2(!sent.hasHeader(name.toLatin1()) ||
                     (name == "X-Company-Id" && sent.header("X-Company-Id") == "set-by-caller"),
                 qPrintable(name));

    QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
    QCOMPARE(sent.header("X-Custom"), QByteArray("kept"));
    if (withToken)
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer ") + HttpHarness::kToken);
    // The expected value is asked of the same identity object the harness uses, so the test holds
    // on any machine.
    QCOMPARE(sent.header("X-Device-Fingerprint"), waitTask(h.identity->fingerprint()).toLatin1());
    QCOMPARE(sent.header("X-Device-Name"), QByteArray("BOARD-PC 7"));
    QCOMPARE(sent.header("X-Client-Source"), QByteArray("DesktopWindows"));
    // The id differs from request to request, so only its shape can be checked: exactly 32
    // lower-case hex digits, with the anchors ruling out dashes or braces.
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$")
                .match(QString::fromLatin1(sent.header("X-Correlation-Id")))
                .hasMatch());
    // The email is checked along with the user name, which covers the guest row, where the email
    // is in neither list.
    if (present.contains("X-Desktop-User")) {
        QCOMPARE(sent.header("X-Desktop-User"), QByteArray("sara"));
        QCOMPARE(sent.header("X-Desktop-Email"), QByteArray("sara@northwind.example"));
    }
    if (present.contains("X-Desktop-UserId"))
        QCOMPARE(sent.header("X-Desktop-UserId"), QByteArray("u-17"));
    if (present.contains("X-Company-Id"))
        QCOMPARE(sent.header("X-Company-Id"), QByteArray("c-42"));
    // Comparing the whole text also proves that a screen of 200 characters is not shortened.
    if (present.contains("X-Client-Screen"))
        QCOMPARE(QString::fromLatin1(sent.header("X-Client-Screen")), screen);
    // The full name is read with the user but never sent.
    for (const auto& header : sent.headers)
        QVERIFY(!header.second.contains("Al-Mansoori"));
}

// Both requests go through the same client, so an id made once per client would fail here. The
// size check comes first because the comparison indexes both entries.
void HttpClientTest::correlationIdIsNewForEveryRequest()
{
    HttpHarness h;
    h.server->routeJson("GET", "/api/ping", QJsonObject{});
    auto client = h.client();
    waitTask(client->get(QStringLiteral("/api/ping")));
    waitTask(client->get(QStringLiteral("/api/ping")));
    const auto sent = h.server->requests("GET", "/api/ping");
    QCOMPARE(sent.size(), 2);
    QVERIFY(sent[0].header("X-Correlation-Id") != sent[1].header("X-Correlation-Id"));
}

// Two servers run side by side: the harness's own is the base host, and the second stands for a
// foreign one. Its whole address is passed as the path, which is how a request leaves the base
// host.
void HttpClientTest::signInHeadersStayOnTheOrganisationsHost()
{
    HttpHarness h;
    TestOrgServer foreign;
    foreign.route("GET", "/logo.png",
                  [](const RecordedRequest&) { return TestResponse::bytes("PNG", "image/png"); });
    h.company = QStringLiteral("c-1");
    const HttpResponse r =
        waitTask(h.client()->getBytes(foreign.url(QStringLiteral("/logo.png")).toString()));
    QCOMPARE(r.bytes, QByteArray("PNG"));
    const RecordedRequest sent = foreign.lastRequest("GET", "/logo.png");
    // Device headers are withheld together with the token and user headers, since they too
    // identify the person's machine to another host.
    for (const char* name : {"Authorization", "X-Device-Fingerprint", "X-Device-Name", "X-Desktop-UserId",
                             "X-Desktop-User", "X-Desktop-Email"})
        QVERIFY2(!sent.hasHeader(name), name);
    // The correlation id is not part of the sign-in, so it still goes to the foreign host.
    QVERIFY(sent.hasHeader("X-Correlation-Id"));
    // The store was not even asked for the token.
    QVERIFY(!h.secure.storage->calls.contains(QStringLiteral("read:access_token")));
}

// The rows vary one part of the address at a time. Anything not written as a whole address is a
// path under the base; a whole address must agree with the base in scheme, host and port.
void HttpClientTest::requestsKnowWhetherTheyGoToTheBaseHost_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("baseHost");
    const QString base = QStringLiteral("http://127.0.0.1:8080");
    QTest::newRow("path") << base << QStringLiteral("/api/meetings") << true;
    QTest::newRow("path without slash") << base << QStringLiteral("api/meetings") << true;
    // Under the usual rules for resolving references, two leading slashes would name a new host.
    // Here the text is still a path on the base host, so the sign-in headers may go with it.
    QTest::newRow("path that looks like a host") << base << QStringLiteral("//files.example/x") << true;
    // A colon after the first slash must not be taken for the end of a scheme.
    QTest::newRow("path with a colon") << base << QStringLiteral("/api/a:b") << true;
    QTest::newRow("base with a path of its own")
        << QStringLiteral("http://127.0.0.1:8080/tenant/") << QStringLiteral("/api/x") << true;
    QTest::newRow("whole address, same host")
        << base << QStringLiteral("http://127.0.0.1:8080/api/x") << true;
    // Schemes compare without regard to letter case, so capitals do not make an address foreign.
    QTest::newRow("whole address, scheme in capitals")
        << base << QStringLiteral("HTTP://127.0.0.1:8080/api/x") << true;
    QTest::newRow("other host") << base << QStringLiteral("http://files.example/logo.png") << false;
    QTest::newRow("other port") << base << QStringLiteral("http://127.0.0.1:9090/api/x") << false;
    QTest::newRow("other scheme") << base << QStringLiteral("https://127.0.0.1:8080/api/x") << false;
    // 443 is the default port for https, so writing it out or leaving it off names the same host.
    // A plain comparison of the two port fields would see a difference.
    QTest::newRow("default port written out")
        << QStringLiteral("https://org.example") << QStringLiteral("https://org.example:443/api/x") << true;
}

// The decision is made from the request's own fields, so no server is needed. The query is filled
// in to show that parameters do not sway the answer.
void HttpClientTest::requestsKnowWhetherTheyGoToTheBaseHost()
{
    QFETCH(QString, base);
    QFETCH(QString, path);
    QFETCH(bool, baseHost);
    HttpRequest request;
    request.baseUrl = QUrl(base);
    request.path = path;
    request.query = {{QStringLiteral("page"), QStringLiteral("2")}};
    QCOMPARE(request.targetsBaseHost(), baseHost);
}

// A keyring that cannot be read is different from one without a token. The request must fail
// before anything is sent, not go out unsigned, and the storage exception must remain reachable as
// the cause.
void HttpClientTest::headerReadFailureFailsTheRequest()
{
    HttpHarness h;
    h.server->routeJson("GET", "/api/meetings", QJsonObject{});
    h.secure.storage->failingKeys.insert(QStringLiteral("access_token"));
    const HttpClientException e = failureOf(h.client()->get(QStringLiteral("/api/meetings")));
    QVERIFY(e.causeIs<SecureStorageException>());
    // The route exists, so an empty list means that nothing was sent, not that the server turned
    // the request away.
    QVERIFY(h.server->requests("GET", "/api/meetings").isEmpty());
}

// Checks that the first request reads no entry twice and that later ones read nothing at all,
// being served from the store's copies.
void HttpClientTest::requestsReadEachKeyringEntryOnce()
{
    HttpHarness h;
    h.server->routeJson("GET", "/api/meetings", QJsonObject{});
    auto client = h.client();
    // Picks the reads out of the running list of storage calls. Sorting makes two snapshots
    // comparable whatever order the entries were read in.
    const auto keyringReads = [&] {
        QStringList reads = h.secure.storage->calls.filter(QRegularExpression(QStringLiteral("^read:")));
        reads.sort();
        return reads;
    };
    QCOMPARE(waitTask(client->get(QStringLiteral("/api/meetings"))).status, 200);
    const QStringList first = keyringReads();
    QVERIFY(first.contains(QStringLiteral("read:access_token")));
    // A set drops duplicates, so equal sizes mean that no key was read twice.
    QCOMPARE(QSet<QString>(first.cbegin(), first.cend()).size(), first.size());

    // The call list keeps growing over the test, so an unchanged snapshot means that these three
    // requests added no read.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(waitTask(client->get(QStringLiteral("/api/meetings"))).status, 200);
    QCOMPARE(keyringReads(), first);
    // And the later requests still carry what the keyring holds.
    QCOMPARE(h.server->lastRequest("GET", "/api/meetings").bearerToken(), QLatin1String(HttpHarness::kToken));
}

// What a change does to the store, and which sign-in headers the next request then carries (an empty
// value: the header is not sent).
using StoreChange = std::function<void(HttpHarness&)>;
using ExpectedHeaders = QList<QPair<QByteArray, QByteArray>>;
// Qt Test carries column values by their meta type, and this declares one for the function type so
// that a table can hold the change itself.
Q_DECLARE_METATYPE(StoreChange)

void HttpClientTest::signInHeadersFollowEveryStoreChange_data()
{
    QTest::addColumn<StoreChange>("change");
    QTest::addColumn<ExpectedHeaders>("expected");
    // A token written through the store must replace the copy held from earlier requests, while
    // the user's headers stay.
    QTest::newRow("token refreshed") << StoreChange([](HttpHarness& h) {
        waitTask(h.secure.store->writeToken(QStringLiteral("tok-refreshed")));
    }) << ExpectedHeaders{{"Authorization", "Bearer tok-refreshed"}, {"X-Desktop-User", "sara"}};
    // Ending the session has to drop the token and the user together; a leftover copy of either
    // would still be sent.
    QTest::newRow("signed out") << StoreChange([](HttpHarness& h) {
        waitTask(h.secure.store->clearSession());
    }) << ExpectedHeaders{{"Authorization", {}}, {"X-Desktop-User", {}}};
    // Only the user changes here, so the old token is expected beside the new name and email.
    QTest::newRow("another user signed in") << StoreChange([](HttpHarness& h) {
        waitTask(h.secure.store->writeUser(QStringLiteral("u-18"), QStringLiteral("omar"),
                                           QStringLiteral("Omar"), QStringLiteral("omar@northwind.example")));
    })
                                            << ExpectedHeaders{{"Authorization",
                                                                QByteArray("Bearer ") + HttpHarness::kToken},
                                                               {"X-Desktop-User", "omar"},
                                                               {"X-Desktop-Email", "omar@northwind.example"}};
    // Removing a single entry by its key must clear that copy as well, and no other.
    QTest::newRow("token removed") << StoreChange([](HttpHarness& h) {
        waitTask(h.secure.store->remove(QStringLiteral("access_token")));
    }) << ExpectedHeaders{{"Authorization", {}}, {"X-Desktop-User", "sara"}};
    // Writing to the storage directly goes behind the store's back, so it cannot notice.
    // forgetCopies makes the next request read the keyring again.
    QTest::newRow("copies forgotten after the keyring changed") << StoreChange([](HttpHarness& h) {
        h.secure.storage->values.insert(QStringLiteral("access_token"), QStringLiteral("tok-from-keyring"));
        h.secure.store->forgetCopies();
    }) << ExpectedHeaders{{"Authorization", "Bearer tok-from-keyring"}};
}

// Runs a change between requests of one and the same client, so the client cannot pass by having
// started with the new state.
void HttpClientTest::signInHeadersFollowEveryStoreChange()
{
    QFETCH(StoreChange, change);
    QFETCH(ExpectedHeaders, expected);

    HttpHarness h;
    h.server->routeJson("GET", "/api/meetings", QJsonObject{});
    auto client = h.client();
    // Twice before the change, so that the second request has the headers the first one read.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(waitTask(client->get(QStringLiteral("/api/meetings"))).status, 200);
        const RecordedRequest sent = h.server->lastRequest("GET", "/api/meetings");
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer ") + HttpHarness::kToken);
        QCOMPARE(sent.header("X-Desktop-User"), QByteArray("sara"));
    }

    change(h);
    QCOMPARE(waitTask(client->get(QStringLiteral("/api/meetings"))).status, 200);
    const RecordedRequest sent = h.server->lastRequest("GET", "/api/meetings");
    // An empty expected value means that the header must be missing, which hasHeader tells apart
    // from one sent empty. The comparison after it then sees the empty array that header() gives
    // for a missing name.
    for (const auto& [name, value] : expected) {
        QVERIFY2(sent.hasHeader(name) == !value.isEmpty(), name.constData());
        QCOMPARE(sent.header(name), value);
    }
    // The device is the same whatever the session.
    QCOMPARE(sent.header("X-Device-Fingerprint"), waitTask(h.identity->fingerprint()).toLatin1());
}

// On the sign-in and messaging paths a 401 does not end the session. Matching ignores letter case,
// as the row in capitals shows, while the error report path is treated like any ordinary one.
void HttpClientTest::unauthorizedSignsOutOutsideSignInPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("signOuts");
    QTest::newRow("meetings") << "/api/meetings" << 1;
    QTest::newRow("error report path") << "/api/system-exceptions/client" << 1;
    QTest::newRow("sign-in") << "/api/account/login" << 0;
    QTest::newRow("sign-in, other letter case") << "/API/Account/LOGIN" << 0;
    QTest::newRow("guest sign-in") << "/api/account/guest-login" << 0;
    QTest::newRow("device approval") << "/api/account/device-approvals/7/status" << 0;
    QTest::newRow("messaging") << "/api/messaging/threads" << 0;
}

void HttpClientTest::unauthorizedSignsOutOutsideSignInPaths()
{
    QFETCH(QString, path);
    QFETCH(int, signOuts);
    HttpHarness h;
    // The star lets the route answer whatever the method, so one registration serves the POST
    // below.
    h.server->routeJson("*", path, QJsonObject{{"message", "expired"}}, 401);
    const HttpResponse r = waitTask(h.client()->post(path, QJsonObject{{"a", 1}}));
    QCOMPARE(r.status, 401); // the caller still gets the answer
    QCOMPARE(h.signOuts, 0); // queued, not run inside the request
    // Delivers the queued sign-out, if there is one. It matters for the rows expecting 0 as well:
    // without it they would pass even with a sign-out still waiting in the queue.
    QCoreApplication::processEvents();
    QCOMPARE(h.signOuts, signOuts);
}

// A 403 normally becomes an exception whose text quotes the server's message, if that is fit to
// show. Rows with an empty last column are paths where the caller gets the 403 as an answer
// instead.
void HttpClientTest::forbiddenBecomesAccessDenied_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("denied"); // empty: the 403 reaches the caller as an answer

    const QJsonObject plain{{"message", "Not a member of this committee"}};
    QTest::newRow("meetings") << "/api/meetings/9" << plain
                              << "Access denied: Not a member of this committee";
    QTest::newRow("live workspace") << "/api/live-workspace/9" << plain << "";
    QTest::newRow("annotations") << "/api/documents/3/annotations" << plain << "";
    QTest::newRow("search") << "/api/search" << plain << "";
    QTest::newRow("sign-in") << "/api/account/login" << plain << "";
    QTest::newRow("messaging") << "/api/messaging/x" << plain << "";
    // Text with markup in it, such as a proxy's error page, is not quoted; the plain "Access
    // denied" remains.
    QTest::newRow("markup message") << "/api/meetings/9" << QJsonObject{{"message", "<html>denied</html>"}}
                                    << "Access denied";
    // An overlong message is dropped whole, not shortened.
    QTest::newRow("301 characters") << "/api/meetings/9" << QJsonObject{{"message", QString(301, 'x')}}
                                    << "Access denied";
    QTest::newRow("error of 9 characters")
        << "/api/meetings/9" << QJsonObject{{"error", "Forbidden"}} << "Access denied: Forbidden";
    // The number 42 is not null, so the search stops at "message" even though it holds no text.
    // The usable text under "error" is not tried, and no detail is added.
    QTest::newRow("first non-null is no text")
        << "/api/meetings/9" << QJsonObject{{"message", 42}, {"error", "Forbidden"}} << "Access denied";
    // The capitalised key is accepted too, and the blanks around the text are trimmed.
    QTest::newRow("PascalCase message")
        << "/api/meetings/9" << QJsonObject{{"Message", "  Board only  "}} << "Access denied: Board only";
}

void HttpClientTest::forbiddenBecomesAccessDenied()
{
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(QString, denied);
    HttpHarness h;
    h.server->routeJson("GET", path, body, 403);
    // Starting offline gives the last check its meaning: had this answer reached the online
    // marker, the status would have changed to online.
    h.offline.markOffline();
    auto client = h.client();
    // On these paths the answer itself is the whole expectation, as there is no exception to look
    // into.
    if (denied.isEmpty()) {
        QCOMPARE(waitTask(client->get(path)).status, 403);
        return;
    }
    const HttpClientException e = failureOf(client->get(path));
    QCOMPARE(e.kind(), HttpErrorKind::badResponse);
    QCOMPARE(e.status(), 403);
    QVERIFY(e.causeIs<AccessDeniedException>());
    try {
        // The cause is held as an exception pointer, so rethrowing it is the way to reach the
        // typed object and its text. The type was checked just before, so the handler below is
        // sure to match.
        std::rethrow_exception(e.cause());
    } catch (const AccessDeniedException& a) {
        QCOMPARE(a.text(), denied);
    }
    // It ended in the status step: the online marker did not hear of the answer.
    QVERIFY(!h.offline.status().isOnline);
}

// Statuses under 500 are answers and prove that the server is reachable, even 408. From 500 up the
// request fails, but not every failure counts as lost contact: 501 leaves the marker online.
void HttpClientTest::statusesDecideAnswerOrFailure_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("isAnswer");
    QTest::addColumn<bool>("onlineAfter");
    QTest::newRow("200") << 200 << true << true;
    QTest::newRow("404") << 404 << true << true;
    QTest::newRow("408 is an answer and marks online") << 408 << true << true;
    QTest::newRow("499") << 499 << true << true;
    QTest::newRow("500 is a failure and marks offline") << 500 << false << false;
    QTest::newRow("503") << 503 << false << false;
    QTest::newRow("501 is not a connectivity failure") << 501 << false << true;
}

void HttpClientTest::statusesDecideAnswerOrFailure()
{
    QFETCH(int, status);
    QFETCH(bool, isAnswer);
    QFETCH(bool, onlineAfter);
    HttpHarness h;
    h.server->routeJson("GET", "/api/status", QJsonObject{{"s", status}}, status);
    auto client = h.client();
    if (isAnswer) {
        // Answer rows start offline, so being online afterwards proves that the answer switched
        // the marker. Failure rows keep the harness's online start: 500 and 503 must switch it
        // off, and 501 must leave it alone.
        h.offline.markOffline();
        QCOMPARE(waitTask(client->get(QStringLiteral("/api/status"))).status, status);
    } else {
        const HttpClientException e = failureOf(client->get(QStringLiteral("/api/status")));
        QCOMPARE(e.kind(), HttpErrorKind::badResponse);
        QCOMPARE(e.status(), status);
        // The exception still carries the decoded body, so a caller can read the server's details
        // after a failure.
        QCOMPARE(e.response()->data.toObject().value("s").toInt(), status);
    }
    QCOMPARE(h.offline.status().isOnline, onlineAfter);
}

// The server takes the request and never answers, so only the manual clock can bring the timeout
// about, without the test waiting half a minute.
void HttpClientTest::receiveTimeoutUsesTheClock()
{
    ManualClock clock;
    HttpHarness h;
    // Set before the client is asked for, so that the client is built with this clock.
    h.clock = &clock;
    h.server->routeJson("GET", "/api/slow", QJsonObject{});
    h.server->setFault("GET", "/api/slow", RouteFault::neverAnswer());
    auto client = h.client();

    std::optional<HttpClientException> failure;
    // The client and the result pointer are passed as parameters, not captured. Parameters are
    // copied into the coroutine's frame, while captures would live in the temporary lambda, which
    // is gone once this statement ends. QCoro tasks start at once, so the request is already under
    // way here. The test waits for the result before leaving, so the pointer stays valid.
    auto pending = [](std::shared_ptr<HttpClient> c,
                      std::optional<HttpClientException>* out) -> QCoro::Task<> {
        try {
            co_await c->get(QStringLiteral("/api/slow"));
        } catch (const HttpClientException& e) {
            *out = e;
        }
    }(client, &failure);
    QVERIFY(h.server->waitForRequest("GET", "/api/slow"));
    // The client hears that its request went out a moment after the server has it.
    QTest::qWait(50);
    // The limit is bracketed from both sides: nothing may happen at 29 seconds, and the failure
    // must have come at 29 + 2 = 31.
    clock.advance(std::chrono::seconds(29));
    // Gives a premature timeout the chance to be delivered; without this, the next check could
    // pass just because no event had run.
    QCoreApplication::processEvents();
    QVERIFY(!failure);
    clock.advance(std::chrono::seconds(2));
    // Keeps events running until the coroutine has stored its exception, which need not happen
    // inside advance().
    QTRY_VERIFY(failure.has_value());
    QCOMPARE(failure->kind(), HttpErrorKind::receiveTimeout);
    QVERIFY(!h.offline.status().isOnline);
}

// Cancels a request that is already with the server and checks that the failure is reported as a
// cancel, not as a timeout or a bad response.
void HttpClientTest::cancelledRequestFailsWithCancel()
{
    HttpHarness h;
    h.server->routeJson("GET", "/api/slow", QJsonObject{});
    h.server->setFault("GET", "/api/slow", RouteFault::neverAnswer());
    HttpRequestOptions options;
    // The options are copied into the coroutine, but the copies share this token through its
    // pointer, so cancelling it here reaches the running request.
    options.cancelToken = std::make_shared<CancelToken>();
    auto client = h.client();
    std::optional<HttpClientException> failure;
    auto pending = [](std::shared_ptr<HttpClient> c, HttpRequestOptions o,
                      std::optional<HttpClientException>* out) -> QCoro::Task<> {
        try {
            co_await c->get(QStringLiteral("/api/slow"), {}, o);
        } catch (const HttpClientException& e) {
            *out = e;
        }
    }(client, options, &failure);
    // Waiting for the server to have the request makes sure that the cancel strikes one in flight,
    // not one still being prepared.
    QVERIFY(h.server->waitForRequest("GET", "/api/slow"));
    options.cancelToken->cancel();
    QTRY_VERIFY(failure.has_value());
    QCOMPARE(failure->kind(), HttpErrorKind::cancel);
    QVERIFY(h.offline.status().isOnline); // a cancel says nothing about the server
}

// Covers the body forms in turn: JSON both ways, plain text, raw bytes, a multipart upload and
// query parameters. The handlers send back what they understood, so the checks test the encoding
// as the server saw it.
void HttpClientTest::bodiesAndMultipart()
{
    HttpHarness h;
    h.server->route("POST", "/api/echo",
                    [](const RecordedRequest& r) { return TestResponse::json(r.json()); });
    h.server->route("GET", "/api/text",
                    [](const RecordedRequest&) { return TestResponse::text("plain words"); });
    h.server->route("GET", "/api/file", [](const RecordedRequest&) {
        // The length is given because the first byte is zero; without it the array would end there
        // and be empty.
        return TestResponse::bytes(QByteArray("\x00\x01\x02", 3));
    });
    h.server->route("POST", "/api/upload", [](const RecordedRequest& r) {
        const auto file = r.part(QStringLiteral("file"));
        return TestResponse::json(QJsonObject{{"title", r.part(QStringLiteral("title"))->body.constData()},
                                              {"fileName", file->fileName},
                                              {"size", file->body.size()}});
    });
    h.server->route("GET", "/api/query", [](const RecordedRequest& r) {
        return TestResponse::json(QJsonObject{{"q", r.queryValue(QStringLiteral("q"))}});
    });
    auto client = h.client();

    const HttpResponse echo = waitTask(client->post(QStringLiteral("/api/echo"), QJsonObject{{"n", 3}}));
    QCOMPARE(echo.data.toObject().value("n").toInt(), 3);
    QVERIFY(echo.bytes.isEmpty()); // a decoded answer does not carry its text as well
    QCOMPARE(h.server->lastRequest("POST", "/api/echo").header("Content-Type"),
             QByteArray("application/json"));
    QCOMPARE(waitTask(client->get(QStringLiteral("/api/text"))).data.toString(),
             QStringLiteral("plain words"));
    // getBytes returns the body undecoded, so the zero byte must survive.
    QCOMPARE(waitTask(client->getBytes(QStringLiteral("/api/file"))).bytes, QByteArray("\x00\x01\x02", 3));
    // The server reports the file part's size, so 1000 shows that the part boundaries neither cut
    // nor pad the content.
    const HttpResponse uploaded = waitTask(client->postMultipart(
        QStringLiteral("/api/upload"),
        {MultipartField::text("title", "Minutes"),
         MultipartField::file("file", QByteArray(1000, 'p'), "minutes.pdf", "application/pdf")}));
    QCOMPARE(uploaded.data.toObject().value("title").toString(), QStringLiteral("Minutes"));
    QCOMPARE(uploaded.data.toObject().value("fileName").toString(), QStringLiteral("minutes.pdf"));
    QCOMPARE(uploaded.data.toObject().value("size").toInt(), 1000);
    // Parameters are encoded: "&" and "=" inside a value stay inside it.
    const HttpResponse query = waitTask(client->get(QStringLiteral("/api/query"), {{"q", "a&b=c d"}}));
    QCOMPARE(query.data.toObject().value("q").toString(), QStringLiteral("a&b=c d"));
}

// The two rows lie on either side of the size at which decoding moves to a worker thread.
void HttpClientTest::largeAnswersArriveWhole_data()
{
    QTest::addColumn<int>("items");
    QTest::newRow("small, read where it arrives") << 10;
    QTest::newRow("large, read on a worker thread") << 20000;
}

// Bodies are taken as they arrive and large JSON is read on a worker thread: what comes back is the same.
void HttpClientTest::largeAnswersArriveWhole()
{
    QFETCH(int, items);
    // The dash and the Arabic word take several bytes per character in UTF-8, so a piece of the
    // body may end in the middle of a character. Decoding piece by piece would damage the titles.
    QJsonArray list;
    for (int i = 0; i < items; ++i)
        list.append(QJsonObject{{"n", i}, {"title", QStringLiteral("Board meeting %1 — مجلس").arg(i)}});
    const QByteArray json = QJsonDocument(QJsonObject{{"items", list}}).toJson(QJsonDocument::Compact);
    QByteArray bytes(json.size(), Qt::Uninitialized);
    // Fills the buffer with a pattern that repeats only after 251 bytes: 7, 138, 18 and so on (2 *
    // 131 + 7 = 269, less 251 is 18). As 251 is prime, it never lines up with blocks of a round
    // size, so a lost, doubled or swapped block shows up.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131 + 7) % 251);
    HttpHarness h;
    // The handlers hold the bodies by reference. Both bodies are declared before the harness and
    // so outlive its server; keep that order.
    h.server->route("GET", "/api/items", [&json](const RecordedRequest&) {
        return TestResponse::bytes(json, "application/json");
    });
    h.server->route("GET", "/api/broken", [&json](const RecordedRequest&) {
        // Leaving off the last byte removes the outer closing brace, which makes the text invalid
        // JSON although nearly all of it arrived.
        return TestResponse::bytes(json.left(json.size() - 1), "application/json");
    });
    h.server->route("GET", "/api/file",
                    [&bytes](const RecordedRequest&) { return TestResponse::bytes(bytes); });
    auto client = h.client();

    const HttpResponse answer = waitTask(client->get(QStringLiteral("/api/items")));
    const QJsonArray read = answer.data.toObject().value("items").toArray();
    QCOMPARE(read.size(), items);
    QCOMPARE(read.last().toObject().value("title").toString(),
             QStringLiteral("Board meeting %1 — مجلس").arg(items - 1));
    // Written out again in the same compact form, the decoded data must equal the original text,
    // so a change to any item is caught, not just to the last.
    QCOMPARE(QJsonDocument(answer.data.toObject()).toJson(QJsonDocument::Compact), json);

    QCOMPARE(waitTask(client->getBytes(QStringLiteral("/api/file"))).bytes, bytes);

    const HttpClientException broken = failureOf(client->get(QStringLiteral("/api/broken")));
    // The server answered properly and only the decoding failed, so the kind is not badResponse.
    // The exception still carries the response with its status 200.
    QCOMPARE(broken.kind(), HttpErrorKind::unknown);
    QVERIFY(broken.response().has_value());
    QCOMPARE(broken.response()->status, 200);
}

// Sends a fixed set of requests, then searches the finished log for the line of each kind: sent,
// answered and failed.
void HttpClientTest::diagnosticsLinesDescribeTraffic()
{
    HttpHarness h;
    // The body is given as raw text because QJsonObject sorts its keys, while the log line is
    // expected to list them in the order written.
    h.server->route("GET", "/api/ten", [](const RecordedRequest&) {
        return TestResponse{
            200,
            "application/json",
            {},
            R"({"zeta":1,"alpha":{"x":[1,{"y":2}]},"mid":"a,b","beta":1,"omega":1,"gamma":1,"k7":1,"k8":1,"k9":1,"k10":1})"};
    });
    h.server->routeJson("GET", "/api/list", QJsonArray{1, 2, 3});
    h.server->routeJson("GET", "/api/broken", QJsonObject{{"message", "Line one\nline two"}}, 502);
    // The 140-character cut falls inside the emoji: it goes before it, not between its halves.
    const QString longMessage = QString(139, u'm') + QStringLiteral("\U0001F600 password=hunter2");
    h.server->routeJson("GET", "/api/long", QJsonObject{{"message", longMessage}}, 500);
    auto client = h.client();
    waitTask(client->get(QStringLiteral("/api/ten"), {{"page", "2"}, {"status", "open"}}));
    waitTask(client->get(QStringLiteral("/api/list")));
    failureOf(client->get(QStringLiteral("/api/broken")));
    // Values go out encoded, so a secret's '&', '=' or blank cannot end it early.
    waitTask(client->get(QStringLiteral("/api/list"), {{"password", "Demo 2026&x=1"}, {"q", "a b"}}));
    failureOf(client->get(QStringLiteral("/api/long")));

    // Taken once, after the last request, so the checks below do not depend on where in the log a
    // line stands.
    const QString log = DiagLog::instance().dump();
    QVERIFY2(log.contains(QStringLiteral("[http]  >> GET /api/ten  ?page=2&status=open")), qPrintable(log));
    // Just the first six of the ten outer keys are listed, and the x and y nested under "alpha"
    // are not. The duration varies from run to run, so any number of digits is accepted.
    QVERIFY2(
        QRegularExpression(R"(<< GET /api/ten  status=200 \d+ms keys=\[zeta,alpha,mid,beta,omega,gamma\])")
            .match(log)
            .hasMatch(),
        qPrintable(log));
    // An array has no keys to list, so its length is logged.
    QVERIFY(QRegularExpression(R"(<< GET /api/list  status=200 \d+ms list=3)").match(log).hasMatch());
    // The line break in the server's message has to become a blank, or the entry would spread over
    // two lines.
    QVERIFY2(QRegularExpression(R"(xx GET /api/broken  status=502 type=badResponse \d+ms Line one line two)")
                 .match(log)
                 .hasMatch(),
             qPrintable(log));
    // The password's value contains a blank, an ampersand and an equals sign. It is masked to its
    // real end, and the parameter after it stays readable.
    QVERIFY2(log.contains(QStringLiteral(">> GET /api/list  ?password=***&q=a%20b")), qPrintable(log));
    // The emoji takes two UTF-16 units, the 140th and 141st, so cutting at 140 would keep half of
    // it. The cut steps back to 139. Asking for a blank before the run and a line end or the log's
    // end after it rules out a leftover half, and the password behind the emoji.
    QVERIFY2(log.contains(QLatin1Char(' ') + QString(139, u'm') + QLatin1Char('\n')) ||
                 log.endsWith(QLatin1Char(' ') + QString(139, u'm')),
             qPrintable(log));
}

void HttpClientTest::objectSummaryListsFirstKeysAsWritten_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("textKept"); // false: an answer served from the stored copy
    QTest::addColumn<QString>("expected");
    QTest::newRow("first six of ten")
        << QByteArray(R"({"zeta":1,"alpha":2,"mid":3,"beta":4,"omega":5,"gamma":6,"k7":7,"k8":8})") << true
        << QStringLiteral("keys=[zeta,alpha,mid,beta,omega,gamma]");
    QTest::newRow("fewer than six") << QByteArray(R"({"b":1,"a":2})") << true << QStringLiteral("keys=[b,a]");
    // Keys inside nested objects and arrays do not count. The text under "y" contains an escaped
    // quote, a brace and a bracket that look like structure, so the scan has to know when it is
    // inside a string.
    QTest::newRow("keys inside nested values and texts")
        << QByteArray(R"({"x":{"k1":1,"k2":[{"k3":2}]},"y":"a\",\"fake\":{[","z":[",",{"q":"}"}]})") << true
        << QStringLiteral("keys=[x,y,z]");
    // Escapes are resolved before the key is listed, and an escaped backslash before the closing
    // quote must not hide that quote.
    QTest::newRow("escaped key texts")
        << QByteArray(R"({"a\"b":1,"c\\":2,"d\\\"e":3})") << true << QStringLiteral(R"(keys=[a"b,c\,d\"e])");
    // The repeated "a" keeps its first place and does not use up another.
    QTest::newRow("key written twice is listed once")
        << QByteArray(R"({"a":1,"b":2,"a":3,"c":4})") << true << QStringLiteral("keys=[a,b,c]");
    QTest::newRow("empty object") << QByteArray("{}") << true << QStringLiteral("keys=[]");
    QByteArray longList = R"({"items":[)";
    // Builds a list of 20000 items, so that the keys after it are found only if the scan passes
    // the whole list.
    for (int i = 0; i < 20000; ++i)
        longList += (i ? "," : "") + QByteArray(R"({"id":"m-)") + QByteArray::number(i) + R"(","title":"x"})";
    longList += R"(],"total":20000,"scoped":true})";
    QTest::newRow("keys after a long list")
        << longList << true << QStringLiteral("keys=[items,total,scoped]");
    // Without the text, the order written is lost: QJsonObject keeps its keys sorted, so b, a
    // comes out as a, b.
    QTest::newRow("stored copy: keys in sorted order")
        << QByteArray(R"({"b":1,"a":2})") << false << QStringLiteral("keys=[a,b]");
}

// Builds the response by hand and calls the summary directly, so each body can be tested without a
// server.
void HttpClientTest::objectSummaryListsFirstKeysAsWritten()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, textKept);
    QFETCH(QString, expected);
    HttpResponse response;
    response.status = 200;
    response.data = QJsonDocument::fromJson(body).object();
    QVERIFY(response.data.isObject());
    // The raw text is what decides between the two orders: with it the keys come as written,
    // without it as the decoded object holds them.
    if (textKept)
        response.bytes = body;
    QCOMPARE(DiagHttpInterceptor::summary(response), expected);
}

// Looks for the token in the two places where it could leak: the exception's text and the log,
// after both a successful and a refused request.
void HttpClientTest::tokenNeverReachesDiagnostics()
{
    HttpHarness h;
    h.server->routeJson("GET", "/api/meetings", QJsonObject{{"ok", true}});
    h.server->routeJson("GET", "/api/denied", QJsonObject{{"message", "no"}}, 403);
    auto client = h.client();
    waitTask(client->get(QStringLiteral("/api/meetings")));
    failureOf(client->get(QStringLiteral("/api/denied")));
    const HttpClientException e = failureOf(client->get(QStringLiteral("/api/denied")));
    QVERIFY(!QString::fromUtf8(e.what()).contains(QLatin1String(HttpHarness::kToken)));
    QVERIFY(!DiagLog::instance().dump().contains(QLatin1String(HttpHarness::kToken)));
    // Proves that the token really was sent. Had it been missing from the request, its absence
    // from the log would mean nothing.
    QCOMPARE(h.server->lastRequest("GET", "/api/meetings").bearerToken(), QLatin1String(HttpHarness::kToken));
}

// Creates a QCoreApplication without any GUI, which is enough for the event loop that the network,
// queued calls and coroutines rely on. The class is defined in a source file, so moc's output has
// to be included after it.
QTEST_GUILESS_MAIN(HttpClientTest)
#include "tst_http_client.moc"
