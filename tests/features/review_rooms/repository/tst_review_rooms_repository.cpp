/*
 * Drives ReviewRoomsRepository against a test HTTP server and checks both directions of its
 * traffic: what a reply turns into, and which bytes a call sends. A data row names an operation by
 * a string; endpointOf gives the address to route, and perform makes the call with fixed
 * arguments. _outcome joins the two halves by folding a result or a failure into one line of text
 * that the row spells out. A route has to be set before the call, and the request counts rely on
 * init and cleanup giving each row a fresh start.
 */
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "features/review_rooms/review_rooms_repository.h"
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

// Ids with a blank and a slash show that they travel as query values, never in the path.
const QString kRoomId = u"room 1/x"_s;
const QString kDocId = u"doc&2"_s;

// Calls one operation with fixed arguments and describes its result in one line.
QCoro::Task<QString> perform(ReviewRoomsRepository* repo, QString op)
{
    // Only the room ids are kept, joined with commas, so one comparison covers both the number of
    // tasks and their order: rooms a and b give "a,b".
    if (op == "myTasks"_L1) {
        QStringList ids;
        for (const ReviewRoomTask& t : co_await repo->myTasks())
            ids.append(t.roomId);
        co_return ids.join(u',');
    }
    if (op == "submit"_L1) {
        co_await repo->submit(kRoomId, u"rev-1"_s, u"Approved"_s, u"{\"documentStatuses\":{}}"_s, true);
        co_return u"ok"_s;
    }
    // The missing reviewer id has its own operation because submit leaves the field out, while
    // setOverallStatus below sends it as an empty string. The rows in requests_data pin that
    // difference.
    if (op == "submitWithoutReviewer"_L1) {
        co_await repo->submit(kRoomId, QString(), u"InProgress"_s, QString(), false);
        co_return u"ok"_s;
    }
    if (op == "setOverallStatus"_L1) {
        co_await repo->setOverallStatus(kRoomId, QString(), u"DoneReview"_s);
        co_return u"ok"_s;
    }
    // The "bytes=" prefix keeps a download that succeeded with no content apart from an empty
    // text: it reads "bytes=".
    if (op == "downloadReviewedCopy"_L1)
        co_return u"bytes="_s + QString::fromUtf8(co_await repo->downloadReviewedCopy(kRoomId, kDocId));
    if (op == "downloadOriginal"_L1)
        co_return u"bytes="_s + QString::fromUtf8(co_await repo->downloadOriginal(kRoomId, kDocId));
    if (op == "pack"_L1)
        co_return u"bytes="_s + QString::fromUtf8(co_await repo->pack(kRoomId));
    // A name without a branch above aborts the whole run, so a new operation needs a branch here
    // as well as an entry in endpointOf.
    qFatal("unknown operation %s", qPrintable(op));
    co_return QString();
}

Endpoint endpointOf(const QString& op)
{
    // Built once, on the first call. Both submit operations share one address because they differ
    // only in their arguments.
    static const QHash<QString, Endpoint> endpoints{
        {u"myTasks"_s, {"GET", u"/ReviewRooms/MyTasks/List"_s}},
        {u"submit"_s, {"POST", u"/ReviewRooms/MyTasks/Submit"_s}},
        {u"submitWithoutReviewer"_s, {"POST", u"/ReviewRooms/MyTasks/Submit"_s}},
        {u"setOverallStatus"_s, {"POST", u"/ReviewRooms/MyTasks/SetOverallStatus"_s}},
        {u"downloadReviewedCopy"_s, {"GET", u"/ReviewRooms/Document/DownloadReviewedCopy"_s}},
        {u"downloadOriginal"_s, {"GET", u"/ReviewRooms/Document/DownloadOriginal"_s}},
        {u"pack"_s, {"GET", u"/ReviewRooms/Pack"_s}},
    };
    return endpointIn(endpoints, op);
}

} // namespace

// moc needs QObject to be the first base. The fixture behind it supplies _server and _http, and
// private inheritance keeps it out of the class's interface.
class ReviewRoomsRepositoryTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void outcomes_data();
    void outcomes();
    void requests_data();
    void requests();
    void packFallback_data();
    void packFallback();
    void accessDeniedPassesThrough();

private:
    QString _outcome(const QString& op);
};

// QTest calls this before each data row, not just once for a test function, so routes set for one
// row have to be set again for the next.
void ReviewRoomsRepositoryTest::init()
{
    startOrg();
}

void ReviewRoomsRepositoryTest::cleanup()
{
    stopOrg();
}

QString ReviewRoomsRepositoryTest::_outcome(const QString& op)
{
    // The coroutine holds a bare pointer to this local, so outcomeOf has to bring the task to its
    // end before it returns; a task still suspended would be left with a dangling pointer.
    ReviewRoomsRepository repo(_http);
    return testing::outcomeOf(perform(&repo, op));
}

void ReviewRoomsRepositoryTest::outcomes_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // null: no body; "bytes:..." a PDF
    QTest::addColumn<QString>("expected");

    // The tasks may come as a bare list or under a key of a wrapper object. A null under one key
    // is passed over for the next, so items null with data holding room d gives "d".
    QTest::newRow("tasks as a list") << u"myTasks"_s << 200 << R"([{"roomId":"a"},{"roomId":"b"}])"_ba
                                     << u"a,b"_s;
    QTest::newRow("tasks under tasks") << u"myTasks"_s << 200 << R"({"tasks":[{"roomId":"a"}]})"_ba << u"a"_s;
    QTest::newRow("tasks under null items and data")
        << u"myTasks"_s << 200 << R"({"items":null,"data":[{"roomId":"d"}]})"_ba << u"d"_s;
    // A wrapper of the wrong shape is a failure although the status is 200, which is why the
    // message carries that number.
    QTest::newRow("tasks wrapper not a list")
        << u"myTasks"_s << 200 << R"({"items":"x"})"_ba << u"error: Failed to load review rooms (200)."_s;
    // The list ignores the server's own message and keeps its fixed text, unlike submit and
    // setOverallStatus below.
    QTest::newRow("tasks 404") << u"myTasks"_s << 404 << R"({"message":"nope"})"_ba
                               << u"error: Failed to load review rooms (404)."_s;
    // A 500 surfaces as the HTTP client's error, without the repository's wording.
    QTest::newRow("tasks 500") << u"myTasks"_s << 500 << QByteArray() << u"client error: badResponse"_s;
    QTest::newRow("submit 200") << u"submit"_s << 200 << R"({})"_ba << u"ok"_s;
    QTest::newRow("submit 204") << u"submit"_s << 204 << QByteArray() << u"ok"_s;
    // Being in the 2xx range is not enough: 200 and 204 pass, 201 is reported as a failure.
    QTest::newRow("submit 201 is no success")
        << u"submit"_s << 201 << QByteArray() << u"error: Failed to submit your decision (201)."_s;
    // A message in the body replaces the fixed text, status number included. With no body, a list
    // as the body or a null message, the next rows fall back to the fixed text with the number.
    QTest::newRow("submit 400 with message")
        << u"submit"_s << 400 << R"({"message":"Room is closed"})"_ba << u"error: Room is closed"_s;
    QTest::newRow("submit 409 without body")
        << u"submit"_s << 409 << QByteArray() << u"error: Failed to submit your decision (409)."_s;
    QTest::newRow("submit 400 with a list") << u"submit"_s << 400 << R"([{"message":"x"}])"_ba
                                            << u"error: Failed to submit your decision (400)."_s;
    QTest::newRow("status 422 with null message") << u"setOverallStatus"_s << 422 << R"({"message":null})"_ba
                                                  << u"error: Failed to update the status (422)."_s;
    QTest::newRow("status 400 with message")
        << u"setOverallStatus"_s << 400 << R"({"message":"Not a reviewer"})"_ba << u"error: Not a reviewer"_s;
    QTest::newRow("reviewed copy") << u"downloadReviewedCopy"_s << 200 << "bytes:%PDF-1"_ba
                                   << u"bytes=%PDF-1"_s;
    // An empty 200 is a valid copy here, whereas the same reply to pack further down is an error.
    QTest::newRow("reviewed copy empty body counts")
        << u"downloadReviewedCopy"_s << 200 << QByteArray() << u"bytes="_s;
    QTest::newRow("reviewed copy 404") << u"downloadReviewedCopy"_s << 404 << R"({"message":"x"})"_ba
                                       << u"error: Reviewed copy is not available (404)."_s;
    QTest::newRow("original") << u"downloadOriginal"_s << 200 << "bytes:%PDF-2"_ba << u"bytes=%PDF-2"_s;
    // A 403 ends as access denied and not as the operation's own text, whatever the operation
    // would say for a 400.
    QTest::newRow("original 403") << u"downloadOriginal"_s << 403 << QByteArray() << u"access denied"_s;
    QTest::newRow("original 400") << u"downloadOriginal"_s << 400 << QByteArray()
                                  << u"error: Failed to download document (400)."_s;
    QTest::newRow("pack") << u"pack"_s << 200 << "bytes:%PDF-3"_ba << u"bytes=%PDF-3"_s;
    QTest::newRow("pack 200 empty") << u"pack"_s << 200 << QByteArray()
                                    << u"error: Review pack is not available (200)."_s;
    QTest::newRow("pack 400, no fallback")
        << u"pack"_s << 400 << QByteArray() << u"error: Review pack is not available (400)."_s;
}

void ReviewRoomsRepositoryTest::outcomes()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const Endpoint e = endpointOf(op);
    // The handler refers to status and body by reference, which holds because the call and its
    // answer are over before this function returns.
    _server->route(e.method, e.pattern, [&](const RecordedRequest&) { return tableAnswer(status, body); });
    QCOMPARE(_outcome(op), expected);
    // One request is expected in the failure rows too, the 500 included, so a retry would show up
    // here.
    QCOMPARE(_server->requests(e.method, e.pattern).size(), 1);
    // Only a 404 of the pack tries the older address.
    QCOMPARE(_server->requests("GET", u"/ReviewRooms/ReviewPackPdf"_s).size(), 0);
}

void ReviewRoomsRepositoryTest::requests_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("query");   // decoded, in the order sent
    QTest::addColumn<QByteArray>("body"); // the exact bytes the server must receive; null: none

    QTest::newRow("myTasks") << u"myTasks"_s << QString() << QByteArray();
    // The bytes are compared whole, so the order of the keys counts. The note is JSON carried
    // inside a JSON string, hence its escaped quotes.
    QTest::newRow("submit in order")
        << u"submit"_s << QString()
        << R"({"reviewRoomId":"room 1/x","reviewerId":"rev-1","status":"Approved","decisionNote":"{\"documentStatuses\":{}}","markReviewed":true})"_ba;
    // The reviewerId key is absent, yet the empty note is still sent as an empty string.
    QTest::newRow("submit without a reviewer id")
        << u"submitWithoutReviewer"_s << QString()
        << R"({"reviewRoomId":"room 1/x","status":"InProgress","decisionNote":"","markReviewed":false})"_ba;
    QTest::newRow("overall status with an empty reviewer id")
        << u"setOverallStatus"_s << QString()
        << R"({"reviewRoomId":"room 1/x","reviewerId":"","status":"DoneReview"})"_ba;
    // The query is compared decoded, so the last "&" belongs to the id doc&2 and does not start
    // another parameter.
    QTest::newRow("reviewed copy") << u"downloadReviewedCopy"_s
                                   << u"reviewRoomId=room 1/x&reviewRoomDocumentId=doc&2"_s << QByteArray();
    QTest::newRow("original") << u"downloadOriginal"_s
                              << u"reviewRoomId=room 1/x&reviewRoomDocumentId=doc&2"_s << QByteArray();
    QTest::newRow("pack") << u"pack"_s << u"reviewRoomId=room 1/x"_s << QByteArray();
}

void ReviewRoomsRepositoryTest::requests()
{
    QFETCH(QString, op);
    QFETCH(QString, query);
    QFETCH(QByteArray, body);
    const Endpoint e = endpointOf(op);
    // One PDF reply serves every row, fitting or not, because the result of _outcome is dropped
    // and only the recorded request matters.
    _server->route(e.method, e.pattern,
                   [](const RecordedRequest&) { return tableAnswer(200, "bytes:%PDF"); });
    _outcome(op);
    const QList<RecordedRequest> seen = _server->requests(e.method, e.pattern);
    QCOMPARE(seen.size(), 1);
    const RecordedRequest& r = seen.first();
    // The path is compared undecoded, so an id that slipped into it would show even in escaped
    // form.
    QCOMPARE(r.rawPath, e.pattern.toUtf8());
    QCOMPARE(r.query.toString(QUrl::FullyDecoded), query);
    QCOMPARE(r.query.queryItemValue(u"reviewRoomId"_s, QUrl::FullyDecoded),
             query.isEmpty() ? QString() : kRoomId);
    // The test is for null, not for empty: a null column means the request must carry no body at
    // all.
    if (body.isNull()) {
        QVERIFY2(r.body.isEmpty(), r.body.constData());
    } else {
        QCOMPARE(r.body, body);
        // Only the start is compared, which leaves room for a charset after the type.
        QVERIFY(r.header("Content-Type").startsWith("application/json"));
    }
}

void ReviewRoomsRepositoryTest::packFallback_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("older address has it") << 200 << "bytes:%PDF-old"_ba << u"bytes=%PDF-old"_s;
    QTest::newRow("older address empty")
        << 200 << QByteArray() << u"error: Review pack is not available (200)."_s;
    QTest::newRow("older address 404 too")
        << 404 << QByteArray() << u"error: Review pack is not available (404)."_s;
    // The first address answers 404 in all these rows, so a 410 in the message shows that the
    // number comes from the second reply.
    QTest::newRow("older address 410")
        << 410 << QByteArray() << u"error: Review pack is not available (410)."_s;
}

void ReviewRoomsRepositoryTest::packFallback()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    _server->route("GET", u"/ReviewRooms/Pack"_s,
                   [](const RecordedRequest&) { return tableAnswer(404, {}); });
    _server->route("GET", u"/ReviewRooms/ReviewPackPdf"_s,
                   [&](const RecordedRequest&) { return tableAnswer(status, body); });
    QCOMPARE(_outcome(u"pack"_s), expected);
    const QList<RecordedRequest> older = _server->requests("GET", u"/ReviewRooms/ReviewPackPdf"_s);
    QCOMPARE(older.size(), 1);
    // The older address must get the same room id, decoded back to "room 1/x".
    QCOMPARE(older.first().query.queryItemValue(u"reviewRoomId"_s, QUrl::FullyDecoded), kRoomId);
    QCOMPARE(_server->requests("GET", u"/ReviewRooms/Pack"_s).size(), 1);
}

void ReviewRoomsRepositoryTest::accessDeniedPassesThrough()
{
    // The body carries a message that a 400 would have shown as the error; at 403 it is passed
    // over.
    _server->route("POST", u"/ReviewRooms/MyTasks/Submit"_s,
                   [](const RecordedRequest&) { return tableAnswer(403, R"({"message":"Not yours"})"); });
    QCOMPARE(_outcome(u"submit"_s), u"access denied"_s);
}

// No widgets are involved, so a core application with its event loop is enough. The moc output is
// included below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(ReviewRoomsRepositoryTest)
#include "tst_review_rooms_repository.moc"
