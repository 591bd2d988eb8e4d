/*
 * Runs the signature placeholder repository against a test server and checks both directions of
 * the traffic. Two data-driven tests share one path: the row's operation name picks the route
 * through endpointOf, the server gets a fixed answer for it, and perform makes the call and
 * flattens the result to one line of text. outcomes compares that text with the row, so results,
 * refusals and client errors sit in one table; requests drops it and compares what the server
 * recorded. init and cleanup run around each row, so the server must be set up with the row's
 * route before the call.
 */
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "features/reviewpack/signature_placeholder_repository.h"
#include "org_server/test_org_server.h"
#include "repository_table.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using testing::Endpoint;
using testing::endpointIn;
using testing::tableAnswer;

namespace {

// Ids travel as one percent-encoded path segment.
const QString kMeetingId = u"m 1/x"_s;
// Unescaped, the "?" would begin a query and the "/" in the meeting id would add a segment; the
// raw paths in requests_data therefore spell them %3F and %2F, and the space %20.
const QString kPlaceholderId = u"p?7"_s;
const QString kBase = u"/api/meetings/{m}/signature-placeholders"_s;

// Joins one text per element in list order, so an expected text checks order and count as well as
// values. An empty list gives an empty string.
template <class T, class F> QString joined(const QList<T>& list, F field)
{
    QStringList out;
    for (const T& item : list)
        out.append(field(item));
    return out.join(u',');
}

// Calls one operation with fixed arguments and describes its result in one line.
QCoro::Task<QString> perform(SignaturePlaceholderRepository* repo, QString op)
{
    // op is taken by value, so the coroutine keeps its own copy across each co_await. The names
    // must match the keys in endpointOf, because the tests look up the route with the same text.
    if (op == "create"_L1) {
        // Four different numbers, so that mixing up x, y, width and height would show in the body
        // requests_data expects: xPt 100, yPt 592, widthPt 140, heightPt 50.
        const PlaceholderBox box{100, 592, 140, 50};
        const std::optional<SignaturePlaceholder> p = co_await repo->create(
            kMeetingId, u"doc-1"_s, 3, box, u"Chair"_s, u"Amira Haddad"_s, u"amira@example.org"_s);
        // An empty optional is a result of its own: a 200 whose body is a list or plain text reads
        // as "none", while a 400 comes out as "error: ..." instead.
        co_return p ? u"placeholder "_s + p->id : u"none"_s;
    }
    if (op == "delete"_L1) {
        // The write operations hand back nothing to describe, so "ok" means just that the await
        // ended without an exception.
        co_await repo->remove(kMeetingId, kPlaceholderId);
        co_return u"ok"_s;
    }
    if (op == "decline"_L1) {
        // The reason is a null string here; requests_data expects the key to be sent all the same,
        // with an empty text.
        co_await repo->decline(kMeetingId, kPlaceholderId, QString());
        co_return u"ok"_s;
    }
    if (op == "sign"_L1) {
        co_await repo->sign(kMeetingId, kPlaceholderId, u"iVBORw0KGgo="_s);
        co_return u"ok"_s;
    }
    if (op == "requestReopen"_L1) {
        co_await repo->requestReopen(kMeetingId, kPlaceholderId, u"Wrong page"_s);
        co_return u"ok"_s;
    }
    if (op == "decideReopen"_L1) {
        co_await repo->decideReopen(kMeetingId, kPlaceholderId, true, u"Agreed"_s);
        co_return u"ok"_s;
    }
    if (op == "history"_L1)
        co_return joined(co_await repo->history(kMeetingId, kPlaceholderId),
                         [](const SignHistoryEntry& e) { return u"%1:%2"_s.arg(e.version).arg(e.action); });
    if (op == "listMyTasks"_L1)
        co_return joined(co_await repo->listMyTasks(), [](const MySignatureTask& t) {
            // The suffix is added only for minutes, so a task t1 on page 12 reads
            // "t1:Pending:12:minutes" with the flag and "t1:Pending:12" without it.
            return u"%1:%2:%3%4"_s.arg(t.id, t.status)
                .arg(t.pageNumber)
                .arg(t.isMinutes ? u":minutes"_s : u""_s);
        });
    if (op == "listReopenRequests"_L1)
        co_return joined(co_await repo->listReopenRequests(), [](const SignatureReopenRequest& r) {
            return u"%1:%2:%3"_s.arg(r.id).arg(r.signVersion).arg(r.requestedByEmail);
        });
    if (op == "minutesPdf"_L1)
        co_return u"bytes="_s + QString::fromUtf8(co_await repo->minutesPdf(kMeetingId));
    // list and listOrFail ask the same route and are printed alike. They part on a refusal: list
    // gives an empty text, listOrFail the server's message.
    if (op == "list"_L1)
        co_return joined(co_await repo->list(kMeetingId, u"doc-1"_s),
                         [](const SignaturePlaceholder& p) { return u"%1:%2"_s.arg(p.id, p.status); });
    if (op == "listOrFail"_L1)
        co_return joined(co_await repo->listOrFail(kMeetingId, u"doc-1"_s),
                         [](const SignaturePlaceholder& p) { return u"%1:%2"_s.arg(p.id, p.status); });
    // A name that matches no branch ends the whole run, so a mistyped row cannot yield a text that
    // passes for a result.
    qFatal("unknown operation %s", qPrintable(op));
    co_return QString();
}

// Gives the method and path pattern of an operation. {m} and {p} stay as they are, since the
// pattern is used both to set the route and to fetch the requests recorded on it; the encoded ids
// are checked through rawPath.
Endpoint endpointOf(const QString& op)
{
    // Built on the first call and kept for the run. create, list and listOrFail share one path,
    // and the method alone tells create from the other two.
    static const QHash<QString, Endpoint> endpoints{
        {u"create"_s, {"POST", kBase}},
        {u"delete"_s, {"DELETE", kBase + u"/{p}"_s}},
        {u"decline"_s, {"POST", kBase + u"/{p}/decline"_s}},
        {u"sign"_s, {"POST", kBase + u"/{p}/sign"_s}},
        {u"requestReopen"_s, {"POST", kBase + u"/{p}/request-reopen"_s}},
        {u"decideReopen"_s, {"POST", kBase + u"/{p}/decide-reopen"_s}},
        {u"history"_s, {"GET", kBase + u"/{p}/history"_s}},
        {u"listMyTasks"_s, {"GET", u"/api/meetings/my-signature-tasks"_s}},
        {u"listReopenRequests"_s, {"GET", u"/api/meetings/signature-reopen-requests"_s}},
        {u"minutesPdf"_s, {"GET", u"/api/meetings/{m}/minutes-signing/pdf"_s}},
        {u"list"_s, {"GET", kBase}},
        {u"listOrFail"_s, {"GET", kBase}},
    };
    return endpointIn(endpoints, op);
}

} // namespace

// _server and _http come from the fixture, so a test may use them only between init and cleanup.
class SignaturePlaceholderRepositoryTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

private slots:
    void init() { startOrg(); }
    void cleanup() { stopOrg(); }

    void outcomes_data();
    void outcomes();
    void requests_data();
    void requests();

private:
    // The repository is a local and the coroutine holds just a pointer to it, so the task has to
    // be finished before this returns.
    QString _outcome(const QString& op)
    {
        SignaturePlaceholderRepository repo(_http);
        return testing::outcomeOf(perform(&repo, op));
    }
};

void SignaturePlaceholderRepositoryTest::outcomes_data()
{
    // Failures come in three forms that the rows keep apart: "error: " with a text to show,
    // "client error: " with the kind of failure, and "access denied".
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // null: no body; "text:..." plain text; "bytes:..." a PDF
    QTest::addColumn<QString>("expected");

    // --- create reads one object, unwrapped from "data"
    QTest::newRow("create data object")
        << u"create"_s << 201 << R"({"data":{"id":"ph-9"}})"_ba << u"placeholder ph-9"_s;
    // A "data" that holds a list is not unwrapped, so the outer object is taken as the placeholder
    // and its own id, ph-8, is read.
    QTest::newRow("create bare object")
        << u"create"_s << 200 << R"({"id":"ph-8","data":[1]})"_ba << u"placeholder ph-8"_s;
    // A list is not searched for a placeholder: ph-7 is there but is not picked up.
    QTest::newRow("create list") << u"create"_s << 200 << R"([{"id":"ph-7"}])"_ba << u"none"_s;
    QTest::newRow("create plain text") << u"create"_s << 200 << "text:created"_ba << u"none"_s;
    QTest::newRow("create refused") << u"create"_s << 400 << R"({"message":"Page out of range"})"_ba
                                    << u"error: Page out of range"_s;

    // --- writes succeed only on 2xx
    for (const QString& op : {u"delete"_s, u"decline"_s, u"sign"_s, u"requestReopen"_s, u"decideReopen"_s})
        QTest::newRow(qPrintable(op + u" 204"_s)) << op << 204 << QByteArray() << u"ok"_s;
    // The server's message is shown as it stands. Without one, as in the 404 row that follows, the
    // text is the operation's own with the status in brackets.
    QTest::newRow("sign 400 with message")
        << u"sign"_s << 400 << R"({"message":"Already signed"})"_ba << u"error: Already signed"_s;
    QTest::newRow("sign 404 without message")
        << u"sign"_s << 404 << "{}"_ba << u"error: Could not save the signature (404)."_s;
    // Unlike the 404, a 503 does not get the save text; it stays the client's own badResponse
    // failure.
    QTest::newRow("sign 503") << u"sign"_s << 503 << "{}"_ba << u"client error: badResponse"_s;
    // A 403 has its own outcome, and the server's "No" does not appear in it.
    QTest::newRow("sign 403") << u"sign"_s << 403 << R"({"message":"No"})"_ba << u"access denied"_s;
    // The fallback wording differs by operation, so these rows also catch a text tied to the wrong
    // call.
    QTest::newRow("delete 409") << u"delete"_s << 409 << "{}"_ba
                                << u"error: Could not delete the signature placeholder (409)."_s;
    QTest::newRow("decline 400") << u"decline"_s << 400 << "{}"_ba
                                 << u"error: Could not decline the signature (400)."_s;
    QTest::newRow("requestReopen 400") << u"requestReopen"_s << 400 << "{}"_ba
                                       << u"error: Could not request re-opening the signature (400)."_s;
    QTest::newRow("decideReopen 404")
        << u"decideReopen"_s << 404 << "{}"_ba << u"error: Could not decide the re-opening (404)."_s;

    // --- lists: a bare list, "data", "items"; anything else is empty whatever the status
    const QByteArray tasks =
        R"([{"id":"t1","status":"","pageNumber":"12","isMinutes":"TRUE"},
            {"id":"t2","status":"SIGNED","pageNumber":"12.5","isMinutes":1},"skip",
            {"id":"t3","status":"ReopenRequested","pageNumber":4.9,"title":"ignored"}])"_ba;
    // How the elements read: an empty status becomes Pending; the text "12" gives 12 but "12.5"
    // gives 0; the number 4.9 is cut to 4; the text "TRUE" counts as true and the number 1 does
    // not; the string "skip" is passed over.
    const QString tasksRead = u"t1:Pending:12:minutes,t2:SIGNED:0,t3:ReopenRequested:4"_s;
    QTest::newRow("tasks bare list") << u"listMyTasks"_s << 200 << tasks << tasksRead;
    // The wrapped forms share the expected text of the bare list, so the wrapper must make no
    // difference to the elements.
    QTest::newRow("tasks in data") << u"listMyTasks"_s << 200 << R"({"data":)"_ba + tasks + "}" << tasksRead;
    QTest::newRow("tasks in items") << u"listMyTasks"_s << 200 << R"({"items":)"_ba + tasks + "}"
                                    << tasksRead;
    // A refused or shapeless answer is a failure, never "no tasks".
    QTest::newRow("tasks message only")
        << u"listMyTasks"_s << 200 << R"({"message":"none"})"_ba << u"error: none"_s;
    QTest::newRow("tasks error body")
        << u"listMyTasks"_s << 400 << R"({"message":"bad"})"_ba << u"error: bad"_s;
    QTest::newRow("tasks 404") << u"listMyTasks"_s << 404 << "{}"_ba
                               << u"error: Could not load your signature tasks (404)."_s;
    // A 204 is a success status but holds no list, so it fails just as the 404 does.
    QTest::newRow("tasks 204") << u"listMyTasks"_s << 204 << QByteArray()
                               << u"error: Could not load your signature tasks (204)."_s;
    QTest::newRow("requests 404") << u"listReopenRequests"_s << 404 << "{}"_ba
                                  << u"error: Could not load the re-open requests (404)."_s;
    QTest::newRow("history refused") << u"history"_s << 400 << R"({"message":"Not yours"})"_ba
                                     << u"error: Not yours"_s;
    // "entries" is not a wrapper that is looked into, so even a 200 counts as having no list, and
    // that 200 shows up in the text.
    QTest::newRow("history object without list") << u"history"_s << 200 << R"({"entries":[]})"_ba
                                                 << u"error: Could not load the signature history (200)."_s;
    // Versions are read as leniently as page numbers: the text "3" gives 3, 2.9 is cut to 2 and a
    // missing one gives 0.
    QTest::newRow("history versions")
        << u"history"_s << 200
        << R"({"data":[{"version":"3","action":"Signed"},{"version":2.9,"action":"ReopenRequested"},
               {"action":"Declined","actorRole":"x"}]})"_ba
        << u"3:Signed,2:ReopenRequested,0:Declined"_s;
    QTest::newRow("reopen requests")
        << u"listReopenRequests"_s << 200
        << R"([{"id":"r1","signVersion":"2","requestedByEmail":"a@x.org","requestedOn":"ignored"}])"_ba
        << u"r1:2:a@x.org"_s;
    // The missing status of "a" reads as Pending, while "signed" keeps its lower case: a status
    // that is present is passed on unchanged.
    QTest::newRow("placeholder list read any status")
        << u"list"_s << 200 << R"({"items":[{"id":"a"},{"id":"b","status":"signed"}]})"_ba
        << u"a:Pending,b:signed"_s;
    // For list a 500 and a 400 both end as no placeholders, and the message "x" is lost. A caller
    // that must tell a failure from an empty document needs listOrFail.
    QTest::newRow("placeholder list 500 is empty") << u"list"_s << 500 << "{}"_ba << u""_s;
    QTest::newRow("placeholder list 400 is empty") << u"list"_s << 400 << R"({"message":"x"})"_ba << u""_s;
    QTest::newRow("failing placeholder list 400")
        << u"listOrFail"_s << 400 << R"({"message":"No access to the minutes"})"_ba
        << u"error: No access to the minutes"_s;
    QTest::newRow("failing placeholder list 200")
        << u"listOrFail"_s << 200 << R"([{"id":"a","status":"Signed"}])"_ba << u"a:Signed"_s;

    // --- minutes: only a 200 with a body is a file
    QTest::newRow("minutes 200") << u"minutesPdf"_s << 200 << "bytes:%PDF-1.7"_ba << u"bytes=%PDF-1.7"_s;
    QTest::newRow("minutes 404") << u"minutesPdf"_s << 404 << R"({"message":"No minutes yet"})"_ba
                                 << u"error: No minutes yet"_s;
    // Zero bytes with a 200 count as a failure, so a caller does not get an empty file to open.
    QTest::newRow("minutes empty 200")
        << u"minutesPdf"_s << 200 << QByteArray() << u"error: Could not load the minutes (200)."_s;
}

void SignaturePlaceholderRepositoryTest::outcomes()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const Endpoint endpoint = endpointOf(op);
    // status and body are captured by copy, so the handler held by the server does not depend on
    // this function's locals.
    _server->route(endpoint.method, endpoint.pattern,
                   [status, body](const RecordedRequest&) { return tableAnswer(status, body); });
    QCOMPARE(_outcome(op), expected);
}

void SignaturePlaceholderRepositoryTest::requests_data()
{
    // rawPath is the path before decoding; a decoded path could not show whether an id stayed one
    // segment.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("rawPath");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QJsonObject>("body");

    const QByteArray base = "/api/meetings/m%201%2Fx/signature-placeholders";
    // The meeting id goes out twice: encoded in the path, and plain in the body, where JSON needs
    // no percent encoding. The page and the box must be JSON numbers, since 3 and "3" do not
    // compare equal.
    QTest::newRow("create") << u"create"_s << base << QString()
                            << QJsonObject{{u"meetingId"_s, kMeetingId},
                                           {u"mediaId"_s, u"doc-1"_s},
                                           {u"pageNumber"_s, 3},
                                           {u"xPt"_s, 100},
                                           {u"yPt"_s, 592},
                                           {u"widthPt"_s, 140},
                                           {u"heightPt"_s, 50},
                                           {u"title"_s, u"Chair"_s},
                                           {u"assignedUserName"_s, u"Amira Haddad"_s},
                                           {u"assignedUserEmail"_s, u"amira@example.org"_s}};
    // An empty object here means that no JSON object was sent: parsing an empty body gives an
    // empty object too.
    QTest::newRow("delete") << u"delete"_s << base + "/p%3F7" << QString() << QJsonObject();
    QTest::newRow("decline empty reason")
        << u"decline"_s << base + "/p%3F7/decline" << QString() << QJsonObject{{u"reason"_s, u""_s}};
    QTest::newRow("sign") << u"sign"_s << base + "/p%3F7/sign" << QString()
                          << QJsonObject{{u"signatureImageBase64"_s, u"iVBORw0KGgo="_s}};
    QTest::newRow("request reopen") << u"requestReopen"_s << base + "/p%3F7/request-reopen" << QString()
                                    << QJsonObject{{u"reason"_s, u"Wrong page"_s}};
    QTest::newRow("decide reopen") << u"decideReopen"_s << base + "/p%3F7/decide-reopen" << QString()
                                   << QJsonObject{{u"approve"_s, true}, {u"note"_s, u"Agreed"_s}};
    QTest::newRow("history") << u"history"_s << base + "/p%3F7/history" << QString() << QJsonObject();
    QTest::newRow("minutes") << u"minutesPdf"_s << "/api/meetings/m%201%2Fx/minutes-signing/pdf"_ba
                             << QString() << QJsonObject();
    // The document is named in the query, so the path is the same as for create.
    QTest::newRow("list of a document") << u"list"_s << base << u"mediaId=doc-1"_s << QJsonObject();
}

void SignaturePlaceholderRepositoryTest::requests()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, rawPath);
    QFETCH(QString, query);
    QFETCH(QJsonObject, body);
    const Endpoint endpoint = endpointOf(op);
    // One fixed answer serves all the rows. What the operation makes of it does not matter, since
    // the request has been recorded by then; that is why the text from _outcome is dropped.
    _server->route(endpoint.method, endpoint.pattern,
                   [](const RecordedRequest&) { return tableAnswer(200, "bytes:%PDF"_ba); });
    _outcome(op);
    const QList<RecordedRequest> seen = _server->requests(endpoint.method, endpoint.pattern);
    // Catches a repeated request, and also guards the first() calls below, which need a list that
    // is not empty.
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().rawPath, rawPath);
    QCOMPARE(seen.first().query.toString(), query);
    // Parsed objects are compared rather than bytes, so key order and spacing are free to change.
    QCOMPARE(QJsonDocument::fromJson(seen.first().body).object(), body);
}

// Nothing here draws, so a core application is enough; its event loop still carries the network
// calls.
QTEST_GUILESS_MAIN(SignaturePlaceholderRepositoryTest)
#include "tst_signature_placeholder_repository.moc"
