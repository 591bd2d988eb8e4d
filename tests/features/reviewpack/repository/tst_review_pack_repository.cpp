/*
 * Runs ReviewPackRepository against a local HTTP server and an offline store, and checks what
 * comes back, what is sent, what is queued and what is logged. A test sets a route or a fault,
 * calls the repository, waits for its task and then inspects the server, the store or the log.
 * Statuses 502, 503 and 504 and a lost connection are treated as being offline: reads fall back to
 * the kept copy, writes go into the queue. Other errors are answers and mostly reach the caller.
 * Within a test the order of steps matters, because earlier reads and queued writes shape later
 * results.
 */
#include "core/diag/diag_log.h"
#include "core/errors/server_failure.h"
#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "core/network/http/status_interceptor.h"
#include "core/offline/offline_controller.h"
#include "core/offline/offline_store_providers.h"
#include "core/offline/offline_test_support.h"
#include "features/reviewpack/reviewpack_providers.h"
#include "org_server/test_org_server.h"
#include "request_recorder.h"
#include "session/dio_provider.h"
#include "session/offline_controller_provider.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// Ids travel as one percent-encoded path segment.
const QString kMeeting = u"m 1/x"_s;
// The offline store keeps documents in one folder per meeting: no slash there.
const QString kStoredMeeting = u"m 2"_s;
const QString kDoc = u"doc-1"_s;
// In these patterns {m} stands for one path segment, so the meeting "m 1/x" fits only while its
// slash is encoded.
const QString kAnnotations = u"/api/live-workspace/{m}/annotations"_s;
const QString kNotes = u"/api/live-workspace/{m}/my-notes"_s;

// Joins ids in list order, so the comparisons below also check where queued items are placed.
QString ids(const QList<PackAnnotation>& list)
{
    QStringList out;
    for (const PackAnnotation& a : list)
        out << a.id;
    return out.join(u',');
}

// Text that is neither a list nor an object ends up as an empty object.
QJsonValue parsed(const QByteArray& json)
{
    const QJsonDocument d = QJsonDocument::fromJson(json);
    return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
}

// A diagnostics line as the log writes it.
QString logLine(const QString& tag, const QString& event, const QString& detail)
{
    return u"[%1]  %2  %3"_s.arg(tag, event, detail);
}

// The body is sent as given and not parsed, so a test can also serve text that is no JSON.
TestResponse jsonAnswer(const QByteArray& body, int status = 200)
{
    return TestResponse::bytes(body, "application/json; charset=utf-8", status);
}

// A red stroke of two points, for the tests where the content of the drawing does not matter.
AnnotationData ink()
{
    return AnnotationData::decode(uR"({"color":"#ff0000","points":[{"x":0,"y":0},{"x":1,"y":1}]})"_s);
}

} // namespace

// The private base supplies the test server, _server, and the client bound to it, _http, along
// with startOrg() and stopOrg().
class ReviewPackRepositoryTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void annotationReads_data();
    void annotationReads();
    void refusedReadsKeepTheBaseline();
    void baselineOfAnotherDocumentIsNotShown();
    void preferCacheSkipsTheRequest();
    void overlayLaysQueuedChangesOverTheList();
    void overlayKeepsToTheDocumentAndTheKind();
    void documentCentreRouting();
    void queuedAddUsesAVersion4ClientId();
    void queuedPayloadIsTheBodySent();
    void offlineUpdateQueuesOneRow();
    void notQueuedWhenTheServerAnswersWithAnError();
    void writeOutcomes_data();
    void writeOutcomes();
    void sharedRefusalIsResentPrivately();
    void createBodyKeysInOrder();
    void notes();
    void agendaNavigation();
    void packIdFromSnapshot_data();
    void packIdFromSnapshot();
    void packIdFallsBackToBootstrapAndOfflineCopy();
    void downloadForOfflineWithoutPackId();
    void downloadForOfflineWithPackId();
    void packPdf();
    void packPdfFromOfflineCopy();
    void providerReachesTheOfflineStoreAtUse();

private:
    ReviewPackRepository& repo() { return *_repo; }
    // Reads the queue straight from the store, past the repository, so that a test sees the rows
    // themselves.
    QList<QueuedChange> queued() { return testing::waitTask(_store->_selectChanges()); }
    void serveAnnotations(const QByteArray& body, int status = 200);
    // Puts the result of a write into one line of text, so that tables can state success and
    // failure in the same column.
    QString outcome(QCoro::Task<std::optional<PackAnnotation>> task);

    testing::OfflineStoreFixture _fixture;
    std::shared_ptr<OfflineStore> _store;
    std::unique_ptr<OfflineController> _controller;
    std::shared_ptr<testing::RequestRecorder> _recorder;
    std::unique_ptr<ReviewPackRepository> _repo;
};

void ReviewPackRepositoryTest::init()
{
    _fixture.setUp(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
    _store = _fixture.newStore();
    _controller = std::make_unique<OfflineController>();
    _recorder = std::make_shared<testing::RequestRecorder>();
    // Comes before the repository is built, which takes _http. The recorder keeps the requests as
    // the client made them, including timeouts, which the server cannot see.
    startOrg({.recorder = _recorder});
    // The store and controller are passed as functions, so the repository asks for them when it
    // needs them and does not hold them from the start.
    ReviewPackRepository::Offline offline{
        .store = [this] { return _store; },
        .controller = [this] { return _controller.get(); },
    };
    _repo = std::make_unique<ReviewPackRepository>(_http, offline);
    // The log is shared by the whole process. Clearing it keeps lines of earlier tests out of the
    // searches and the exact count further down.
    DiagLog::instance().clear();
}

void ReviewPackRepositoryTest::cleanup()
{
    // The repository goes first, since it works with the client and the store; the store goes
    // before the fixture that made it is torn down.
    _repo.reset();
    stopOrg();
    _store.reset();
    _fixture.tearDown();
}

void ReviewPackRepositoryTest::serveAnnotations(const QByteArray& body, int status)
{
    // Setting the same route again replaces the earlier answer, which several tests use to change
    // the server's mind halfway.
    _server->route("GET", kAnnotations,
                   [body, status](const RecordedRequest&) { return jsonAnswer(body, status); });
}

QString ReviewPackRepositoryTest::outcome(QCoro::Task<std::optional<PackAnnotation>> task)
{
    try {
        // The task is moved on because a coroutine task has a single owner.
        const std::optional<PackAnnotation> a = testing::waitTask(std::move(task));
        // "ok none" is a success without a record to show, which is different from an error.
        return a ? u"ok "_s + a->id : u"ok none"_s;
    } catch (const ServerRefusal& e) {
        // A refusal gives its text, a client error just its kind. Any other exception passes
        // through and fails the test.
        return u"error: "_s + e.text();
    } catch (const HttpClientException& e) {
        return u"client error: "_s + httpErrorKindName(e.kind());
    }
}

void ReviewPackRepositoryTest::annotationReads_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    // The id is read from "annotationId" or "id", and the entry that is no object is dropped.
    QTest::newRow("list") << 200 << R"([{"annotationId":"a"},7,{"id":"b","isShared":true}])"_ba << u"a,b"_s;
    // For annotations only a bare list counts; a list inside an "items" object reads as none.
    QTest::newRow("object is no list") << 200 << R"({"items":[{"id":"a"}]})"_ba << u""_s;
    // The body holds a usable list, yet the status decides first and the read is refused.
    QTest::newRow("401 is an error") << 401 << R"([{"id":"a"}])"_ba
                                     << u"error: Failed to load annotations (401)."_s;
    QTest::newRow("404 is an error") << 404 << R"({"message":"gone"})"_ba
                                     << u"error: Failed to load annotations (404)."_s;
    // A 403 has its own exception type, which carries the server's message.
    QTest::newRow("403 is an access denial")
        << 403 << R"({"message":"Not a member"})"_ba << u"access denied: Not a member"_s;
    // Nothing was stored before in this row, so the fallback is empty. The list sent along with
    // the 503 is not used.
    QTest::newRow("503 falls back to the empty baseline") << 503 << R"([{"id":"a"}])"_ba << u""_s;
    // Not every 5xx means offline: 501 is passed on as a client error.
    QTest::newRow("501 reaches the caller") << 501 << QByteArray() << u"client error: badResponse"_s;
}

void ReviewPackRepositoryTest::annotationReads()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    serveAnnotations(body, status);
    QString got;
    try {
        got = ids(testing::waitTask(repo().getAnnotations(kMeeting, kDoc, false, true)));
    } catch (const ServerRefusal& e) {
        got = u"error: "_s + e.text();
    } catch (const AccessDeniedException& e) {
        got = u"access denied: "_s + e.message().value_or(QString());
    } catch (const HttpClientException& e) {
        got = u"client error: "_s + httpErrorKindName(e.kind());
    }
    QCOMPARE(got, expected);
    const RecordedRequest r = _server->lastRequest("GET", kAnnotations);
    // Blank and slash in the meeting id are encoded, so "m 1/x" stays a single segment.
    QCOMPARE(r.rawPath, "/api/live-workspace/m%201%2Fx/annotations"_ba);
    // Compared as one text, so the order of the parameters is fixed as well.
    QCOMPARE(r.query.toString(),
             u"documentArchiveId=doc-1&includeAllPages=true&allowWithoutJoin=true&reviewFeedback=true"_s);
}

void ReviewPackRepositoryTest::refusedReadsKeepTheBaseline()
{
    // This first good read leaves "a,b" as the offline copy that the rest of the test tries to
    // disturb.
    serveAnnotations(R"([{"id":"a"},{"id":"b","isShared":true}])");
    QCOMPARE(ids(testing::waitTask(repo().getAnnotations(kMeeting, kDoc))), u"a,b"_s);
    // One of the two annotations has isShared set, hence count=2 but shared=1.
    QVERIFY(DiagLog::instance().dump().contains(
        logLine(u"anno"_s, u"fetched"_s, u"count=2 shared=1 doc=doc-1 meeting=m 1/x"_s)));

    // The refusals carry an empty list on purpose: if one were stored, the last read below would
    // come back empty.
    for (int status : {401, 403, 404}) {
        serveAnnotations("[]", status);
        QVERIFY_THROWS_EXCEPTION(std::exception, testing::waitTask(repo().getAnnotations(kMeeting, kDoc)));
    }
    // A 200 answer that is not a list is shown as none, but is not kept as the offline copy.
    serveAnnotations(R"({"error":"x"})");
    QCOMPARE(ids(testing::waitTask(repo().getAnnotations(kMeeting, kDoc))), u""_s);

    // A fault takes precedence over the route, which still exists. The read now has to come from
    // the kept copy.
    _server->setFault("GET", kAnnotations, RouteFault::withStatus(503));
    QCOMPARE(ids(testing::waitTask(repo().getAnnotations(kMeeting, kDoc))), u"a,b"_s);
    // The log tells a read from the copy apart from a fetched one by its event name.
    QVERIFY(
        DiagLog::instance().dump().contains(logLine(u"anno"_s, u"fetched.cached"_s, u"count=2 doc=doc-1"_s)));
}

void ReviewPackRepositoryTest::baselineOfAnotherDocumentIsNotShown()
{
    serveAnnotations(R"([{"id":"a"}])");
    testing::waitTask(repo().getAnnotations(kMeeting, kDoc));
    _server->setFault("GET", kAnnotations, RouteFault::withStatus(503));
    // The kept copy belongs to one document: offline, another document of the same meeting gets
    // nothing, not the wrong annotations.
    QCOMPARE(ids(testing::waitTask(repo().getAnnotations(kMeeting, u"doc-2"_s))), u""_s);
    // Asking for the other document has not damaged the copy of the first.
    QCOMPARE(ids(testing::waitTask(repo().getAnnotations(kMeeting, kDoc))), u"a"_s);
    QCOMPARE(ids(testing::waitTask(repo().getAnnotations(u"other"_s, kDoc))), u""_s);
}

void ReviewPackRepositoryTest::preferCacheSkipsTheRequest()
{
    serveAnnotations(R"([{"id":"a"}])");
    // Nothing stored yet: the server is asked.
    QCOMPARE(ids(testing::waitTask(repo().getAnnotations(kMeeting, kDoc, true))), u"a"_s);
    // The server now has something else, so the id shows where the next answer comes from: "a" is
    // the kept copy, "fresh" would be a request.
    serveAnnotations(R"([{"id":"fresh"}])");
    QCOMPARE(ids(testing::waitTask(repo().getAnnotations(kMeeting, kDoc, true))), u"a"_s);
    // Still the one request from the first read.
    QCOMPARE(_server->requests("GET", kAnnotations).size(), 1);
    // Another document's copy does not count.
    QCOMPARE(ids(testing::waitTask(repo().getAnnotations(kMeeting, u"doc-2"_s, true))), u"fresh"_s);
}

void ReviewPackRepositoryTest::overlayLaysQueuedChangesOverTheList()
{
    // The fault applies to any method, so it catches both the update and the delete below.
    _server->setFault("*", u"/api/live-workspace/{m}/annotations/{id}"_s, RouteFault::withStatus(503));
    _server->setFault("POST", kAnnotations, RouteFault::withStatus(504));
    // A write that cannot reach the server succeeds for the caller: it is queued, and a local
    // annotation marked pendingSync comes back.
    const std::optional<PackAnnotation> c = testing::waitTask(
        repo().createAnnotation(kMeeting, kDoc, 2, u"ink"_s, ink(), false, 0.1, 0.2, 0.3, 0.4));
    QVERIFY(c && c->pendingSync);
    // Only x is given; y, width and height are left open to see what the overlay makes of them.
    const std::optional<PackAnnotation> a =
        testing::waitTask(repo().updateAnnotation(kMeeting, u"A"_s, ink(), kDoc, 3, u"ink"_s, true,
                                                  u"moved"_s, 0.5, std::nullopt, std::nullopt, std::nullopt));
    QVERIFY(a);
    QCOMPARE(a->id, u"A"_s);
    QCOMPARE(a->noteText, u"moved"_s);
    testing::waitTask(repo().deleteAnnotation(kMeeting, u"B"_s));
    // The failed writes have also told the controller that the device is offline.
    QCOMPARE(_controller->status().isOnline, false);

    // The server's own list knows nothing of the three queued changes.
    serveAnnotations(R"([{"id":"A","noteText":"old"},{"id":"B"},{"id":"D"}])");
    const QList<PackAnnotation> list = testing::waitTask(repo().getAnnotations(kMeeting, kDoc));
    // The queued update keeps A in its place, the queued delete takes B away, D is untouched and
    // the new annotation goes to the end.
    QCOMPARE(ids(list), u"A,D,"_s + c->id);
    QCOMPARE(list[0].noteText, u"moved"_s);
    QCOMPARE(list[0].pageNo, 3);
    QVERIFY(list[0].pendingSync);
    // The pending mark belongs to the changed annotation, not to the list.
    QVERIFY(!list[1].pendingSync);
    QCOMPARE(*list[0].x, 0.5);
    // Neither the server nor the queued update gave a y, so it stays unset and does not become 0.
    QVERIFY(!list[0].y);
}

void ReviewPackRepositoryTest::overlayKeepsToTheDocumentAndTheKind()
{
    _server->setFault("POST", kAnnotations, RouteFault::withStatus(503));
    _server->setFault("POST", kNotes, RouteFault::withStatus(503));
    // Queues three changes for one meeting: an annotation on another document, one on this
    // document and a note. Each read below must pick out its own.
    const auto other = testing::waitTask(
        repo().createAnnotation(kMeeting, u"doc-2"_s, 1, u"ink"_s, ink(), false, 0, 0, 1, 1));
    const auto mine =
        testing::waitTask(repo().createAnnotation(kMeeting, kDoc, 1, u"ink"_s, ink(), false, 0, 0, 1, 1));
    const auto note = testing::waitTask(repo().createMyNote(kMeeting, kDoc, u"Ask about Q3"_s, 4));
    QVERIFY(other && mine && note);
    QCOMPARE(note->noteText, u"Ask about Q3"_s);

    serveAnnotations("[]");
    // Notes, unlike annotations, may come inside an "items" object, and their id may be called
    // "noteId".
    _server->route("GET", kNotes,
                   [](const RecordedRequest&) { return jsonAnswer(R"({"items":[{"noteId":"n0"}]})"); });
    // Neither the annotation of doc-2 nor the note on the same document slips into this list.
    QCOMPARE(ids(testing::waitTask(repo().getAnnotations(kMeeting, kDoc))), mine->id);
    QCOMPARE(ids(testing::waitTask(repo().getAnnotations(kMeeting, u"doc-2"_s))), other->id);
    QCOMPARE(ids(testing::waitTask(repo().getMyNotes(kMeeting, kDoc))), u"n0,"_s + note->id);
    // The route answers for any meeting, so an empty result shows that the queued changes are tied
    // to theirs.
    QCOMPARE(ids(testing::waitTask(repo().getAnnotations(u"another meeting"_s, kDoc))), u""_s);
}

void ReviewPackRepositoryTest::documentCentreRouting()
{
    // A meeting id that starts with "dc:" is sent to the document centre, with the rest of the id
    // as the file.
    _server->route("GET", u"/DocumentCenter/Annotations/{file}"_s, [](const RecordedRequest&) {
        // The list sits under "data". The author comes from "createdByName", and "authorName"
        // steps in when that is missing or empty; the plain text at the end is dropped.
        return jsonAnswer(
            R"({"data":[{"id":"d1","authorName":"Huda"},{"id":"d2","createdByName":"","authorName":"Omar"},
                         {"id":"d3","createdByName":"Lina","authorName":"x"},"skip"]})");
    });
    const QList<PackAnnotation> list = testing::waitTask(repo().getAnnotations(u"dc:file 9"_s, kDoc));
    QCOMPARE(ids(list), u"d1,d2,d3"_s);
    QCOMPARE(list[0].createdByName, u"Huda"_s);
    QCOMPARE(list[1].createdByName, u"Omar"_s);
    QCOMPARE(list[2].createdByName, u"Lina"_s);
    // The answer says nothing about sharing, yet these annotations are taken as shared.
    QVERIFY(list[0].isShared);
    QCOMPARE(list[0].visibility, u"shared"_s);
    // The prefix is gone from the path and the blank in "file 9" is encoded.
    QCOMPARE(_server->lastRequest("GET").rawPath, "/DocumentCenter/Annotations/file%209"_ba);
    QCOMPARE(_recorder->seen.last().receiveTimeout, std::optional<std::chrono::milliseconds>(60s));
    QVERIFY(DiagLog::instance().dump().contains(
        logLine(u"doc"_s, u"anno.get"_s, u"file=file 9 status=200 count=3"_s)));

    // Writes: never queued, the answer read or the sent body shown as shared.
    _server->route("POST", u"/DocumentCenter/Annotations/{file}"_s,
                   [](const RecordedRequest&) { return jsonAnswer("{}"); });
    _server->route("POST", u"/DocumentCenter/Annotations/{id}/Update"_s,
                   [](const RecordedRequest&) { return jsonAnswer(R"({"data":{"id":"u1"}})"); });
    // Updates and deletes in the document centre are POST requests with the action at the end of
    // the path.
    _server->route("POST", u"/DocumentCenter/Annotations/{id}/Delete"_s,
                   [](const RecordedRequest&) { return TestResponse::empty(204); });
    const auto created = testing::waitTask(repo().createAnnotation(u"dc:file 9"_s, kDoc, 2, u"note"_s, {},
                                                                   false, 0.1, 0.2, 0.03, 0.05, u"Hi"_s));
    // The annotation was created with the shared flag off, yet it comes back as shared.
    QVERIFY(created && created->id.isEmpty() && created->isShared);
    QCOMPARE(created->noteText, u"Hi"_s);
    // The body begins with the page: the keys that name the document in the other API are left
    // out, as the next check confirms.
    QCOMPARE(_server->lastRequest("POST").body.left(45),
             R"({"pageNo":2,"annotationType":"note","annotati)"_ba);
    QVERIFY(!_server->lastRequest("POST").body.contains("documentArchiveId"));
    const auto updated = testing::waitTask(
        repo().updateAnnotation(u"dc:file 9"_s, u"a 1"_s, {}, kDoc, 2, u"note"_s, true, u""_s, 0.5));
    QCOMPARE(updated->id, u"u1"_s);
    QCOMPARE(_server->lastRequest("POST").rawPath, "/DocumentCenter/Annotations/a%201/Update"_ba);
    // An empty note text is not sent here, whereas the live-workspace update sends it as "".
    QVERIFY(!_server->lastRequest("POST").body.contains("noteText"));
    testing::waitTask(repo().deleteAnnotation(u"dc:file 9"_s, u"a 1"_s));
    QCOMPARE(_server->lastRequest("POST").rawPath, "/DocumentCenter/Annotations/a%201/Delete"_ba);

    // The same 503 that queues a live-workspace write is thrown to the caller here, for the write
    // and the read alike.
    _server->setFault("*", u"/DocumentCenter/Annotations/{file}"_s, RouteFault::withStatus(503));
    QVERIFY_THROWS_EXCEPTION(HttpClientException,
                             testing::waitTask(repo().createAnnotation(u"dc:file 9"_s, kDoc, 2, u"ink"_s,
                                                                       ink(), true, 0, 0, 1, 1)));
    QVERIFY_THROWS_EXCEPTION(HttpClientException,
                             testing::waitTask(repo().getAnnotations(u"dc:file 9"_s, kDoc)));
    // The failed read is logged with its kind and status.
    QVERIFY(DiagLog::instance().dump().contains(
        logLine(u"doc"_s, u"anno.get.FAIL"_s, u"file=file 9 type=badResponse status=503"_s)));
    // Nothing was queued, and the next check shows that no request strayed to the live-workspace
    // paths.
    QVERIFY(queued().isEmpty());
    QVERIFY(_server->requests("*", u"/api/live-workspace/{m}/{rest}"_s).isEmpty());
}

void ReviewPackRepositoryTest::queuedAddUsesAVersion4ClientId()
{
    // The 4 that opens the third group is the UUID version, and 8, 9, a or b at the start of the
    // fourth is the variant. Capitals do not match.
    const QRegularExpression form(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
    QSet<QString> seen;
    // The set only reaches 200 if no id came twice.
    for (int i = 0; i < 200; ++i) {
        const QString id = ReviewPackRepository::_newClientId();
        QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
        seen.insert(id);
    }
    QCOMPARE(seen.size(), 200);

    // A dropped connection gives no status at all and still leads to the queue, like a 503.
    _server->setFault("POST", kAnnotations, RouteFault::dropConnection());
    const auto local =
        testing::waitTask(repo().createAnnotation(kMeeting, kDoc, 1, u"ink"_s, ink(), true, 0, 0, 1, 1));
    QVERIFY(form.match(local->id).hasMatch());
    const QList<QueuedChange> rows = queued();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].changeType, OfflineChangeType::annotationAdd);
    // The new annotation has no server id yet, so the client id fills both columns.
    QCOMPARE(rows[0].entityId, local->id);
    QCOMPARE(rows[0].clientEntityId, local->id);
    // The queue keeps the meeting id as given, not in its encoded form.
    QCOMPARE(rows[0].meetingId, kMeeting);
}

void ReviewPackRepositoryTest::queuedPayloadIsTheBodySent()
{
    // The first call gets through, to capture the body of a normal request.
    _server->route("POST", kAnnotations,
                   [](const RecordedRequest&) { return jsonAnswer(R"({"annotationId":"s1"})", 201); });
    const auto sent = testing::waitTask(
        repo().createAnnotation(kMeeting, kDoc, 2, u"ink"_s, ink(), false, 0.1, 0.2, 0.3, 0.4, u"n"_s, true));
    QCOMPARE(sent->id, u"s1"_s);
    const QByteArray body = _server->lastRequest("POST", kAnnotations).body;

    _server->setFault("POST", kAnnotations, RouteFault::withStatus(502));
    // The same arguments again, this time queued because of the 502.
    testing::waitTask(
        repo().createAnnotation(kMeeting, kDoc, 2, u"ink"_s, ink(), false, 0.1, 0.2, 0.3, 0.4, u"n"_s, true));
    // Compared byte for byte, so what is sent later equals what would have been sent at once. The
    // first call was not queued, so row 0 is the second; value(0) makes an empty queue fail the
    // comparison and not crash.
    QCOMPARE(queued().value(0).payloadJson.toUtf8(), body);
}

void ReviewPackRepositoryTest::offlineUpdateQueuesOneRow()
{
    _server->setFault("PUT", u"/api/live-workspace/{m}/annotations/{id}"_s, RouteFault::withStatus(503));
    const auto local = testing::waitTask(repo().updateAnnotation(kMeeting, u"srv-7"_s, ink(), kDoc, 5,
                                                                 u"ink"_s, false, u""_s, 0.1, 0.2, 0.3, 0.4));
    // An update keeps the server's id; no client id is made up for something that already exists,
    // and its column stays empty.
    QCOMPARE(local->id, u"srv-7"_s);
    QCOMPARE(local->pageNo, 5);
    QVERIFY(local->pendingSync);
    const QList<QueuedChange> rows = queued();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].changeType, OfflineChangeType::annotationUpdate);
    QCOMPARE(rows[0].entityId, u"srv-7"_s);
    QCOMPARE(rows[0].clientEntityId, u""_s);
    // Start and end of the payload are checked and the drawing data between them is left out. Both
    // ends also pin the order of the keys.
    QVERIFY(rows[0].payloadJson.startsWith(
        uR"({"documentArchiveId":"doc-1","pageNo":5,"annotationType":"ink",)"_s));
    // The empty note text is sent, so an update can clear a note.
    QVERIFY(rows[0].payloadJson.endsWith(
        uR"("allowWithoutJoin":true,"x":0.1,"y":0.2,"width":0.3,"height":0.4,"noteText":""})"_s));

    _server->setFault("DELETE", u"/api/live-workspace/{m}/my-notes/{id}"_s, RouteFault::withStatus(503));
    // A delete returns nothing, so the queued row is the one sign that it was kept for later.
    testing::waitTask(repo().deleteMyNote(kMeeting, u"n 1"_s));
    // The update from above is still in the queue, so the delete is the last row.
    const QueuedChange del = queued().last();
    QCOMPARE(del.changeType, OfflineChangeType::noteDelete);
    // The payload repeats the note's id in its plain form, with the blank not encoded.
    QCOMPARE(del.payloadJson, uR"({"noteId":"n 1","allowWithoutJoin":true})"_s);
    QCOMPARE(del.entityId, u"n 1"_s);
}

void ReviewPackRepositoryTest::notQueuedWhenTheServerAnswersWithAnError()
{
    // The server answers here, if only with an error, so there is nothing to gain from trying
    // later and the write is not queued.
    _server->setFault("POST", kAnnotations, RouteFault::withStatus(501));
    QCOMPARE(outcome(repo().createAnnotation(kMeeting, kDoc, 1, u"ink"_s, ink(), false, 0, 0, 1, 1)),
             u"client error: badResponse"_s);
    _server->setFault("POST", kNotes, RouteFault::withStatus(400));
    QCOMPARE(outcome(repo().createMyNote(kMeeting, kDoc, u"x"_s, 1)),
             u"error: Could not save the note (400)."_s);
    QVERIFY(queued().isEmpty());
    // An error answer still proves that the server was reached, so the device counts as online.
    QCOMPARE(_controller->status().isOnline, true);
}

void ReviewPackRepositoryTest::writeOutcomes_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    QTest::newRow("create 201") << u"create"_s << 201 << R"({"annotationId":"a1"})"_ba << u"ok a1"_s;
    // A null QByteArray stands for an answer without a body. It is still a success, but there is
    // no record to return.
    QTest::newRow("create 204 without body") << u"create"_s << 204 << QByteArray() << u"ok none"_s;
    QTest::newRow("create 400 with message")
        << u"create"_s << 400 << R"({"message":"Page out of range"})"_ba << u"error: Page out of range"_s;
    // The status wins over the body: the record in it does not turn the 409 into a success, and
    // without a message the text is built from the status.
    QTest::newRow("create 409 with a record is still refused")
        << u"create"_s << 409 << R"({"annotationId":"a1"})"_ba
        << u"error: Could not save the annotation (409)."_s;
    QTest::newRow("update 200") << u"update"_s << 200 << R"({"id":"a2"})"_ba << u"ok a2"_s;
    QTest::newRow("update 404") << u"update"_s << 404 << QByteArray()
                                << u"error: Could not update the annotation (404)."_s;
    // For writes a 403 arrives as a refusal with the server's text, where reading annotations
    // gives an access denial.
    QTest::newRow("update 403 on a shared path")
        << u"update"_s << 403 << R"({"message":"Only the author may edit"})"_ba
        << u"error: Only the author may edit"_s;
    QTest::newRow("delete 204") << u"delete"_s << 204 << QByteArray() << u"ok"_s;
    // What should be deleted is gone either way, so 404 and 410 count as done. The same 404 is an
    // error for an update.
    QTest::newRow("delete 404 already gone") << u"delete"_s << 404 << QByteArray() << u"ok"_s;
    QTest::newRow("delete 410 already gone") << u"delete"_s << 410 << QByteArray() << u"ok"_s;
    // Other refusals of a delete are reported, so the caller does not take the annotation for
    // deleted.
    QTest::newRow("delete 403 refused")
        << u"delete"_s << 403 << QByteArray() << u"error: Could not delete the annotation (403)."_s;
    QTest::newRow("note update 200") << u"noteUpdate"_s << 200 << R"({"noteId":"n1"})"_ba << u"ok n1"_s;
    // A null message counts as none, and the text falls back to the one with the status.
    QTest::newRow("note update 422") << u"noteUpdate"_s << 422 << R"({"message":null})"_ba
                                     << u"error: Could not update the note (422)."_s;
    QTest::newRow("note delete 400") << u"noteDelete"_s << 400 << R"({"message":"Locked"})"_ba
                                     << u"error: Locked"_s;
    QTest::newRow("note delete 410") << u"noteDelete"_s << 410 << QByteArray() << u"ok"_s;
}

void ReviewPackRepositoryTest::writeOutcomes()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const auto answer = [status, body](const RecordedRequest&) {
        // isNull() tells the rows without a body from those that send one.
        return body.isNull() ? TestResponse::empty(status) : jsonAnswer(body, status);
    };
    // The same answer is set on the paths of all the operations in the table, so a row needs to
    // name just the operation and not its route.
    _server->route("*", kAnnotations, answer);
    _server->route("*", u"/api/live-workspace/{m}/annotations/{id}"_s, answer);
    _server->route("*", u"/api/live-workspace/{m}/my-notes/{id}"_s, answer);

    QString got;
    if (op == "create"_L1)
        got = outcome(repo().createAnnotation(kMeeting, kDoc, 1, u"ink"_s, ink(), false, 0, 0, 1, 1));
    else if (op == "update"_L1)
        got = outcome(repo().updateAnnotation(kMeeting, u"a 2"_s, ink(), kDoc, 1, u"ink"_s, true, u""_s));
    else if (op == "noteUpdate"_L1)
        got = outcome(repo().updateMyNote(kMeeting, u"n1"_s, kDoc, u"t"_s, std::nullopt));
    else {
        // The deletes return no annotation, so outcome() cannot take their task and the texts are
        // built here.
        try {
            if (op == "delete"_L1)
                testing::waitTask(repo().deleteAnnotation(kMeeting, u"a 2"_s));
            else
                testing::waitTask(repo().deleteMyNote(kMeeting, u"n1"_s));
            got = u"ok"_s;
        } catch (const ServerRefusal& e) {
            got = u"error: "_s + e.text();
        }
    }
    QCOMPARE(got, expected);
    // Whatever the row, an answered write leaves nothing in the queue.
    QVERIFY(queued().isEmpty());
}

void ReviewPackRepositoryTest::sharedRefusalIsResentPrivately()
{
    int calls = 0;
    // The first POST is refused and the ones after it are accepted, so the retry can be told from
    // the first try.
    _server->route("POST", kAnnotations, [&calls](const RecordedRequest&) {
        return ++calls == 1 ? jsonAnswer(R"({"message":"Shared annotations are off"})", 403)
                            : jsonAnswer(R"({"annotationId":"p1","visibility":"private"})", 201);
    });
    const auto created =
        testing::waitTask(repo().createAnnotation(kMeeting, kDoc, 3, u"ink"_s, ink(), true, 0, 0, 1, 1));
    QCOMPARE(created->id, u"p1"_s);
    const QList<RecordedRequest> posts = _server->requests("POST", kAnnotations);
    // One call by the user led to two requests. The body of the first asks for sharing and the
    // second is the same annotation as private.
    QCOMPARE(posts.size(), 2);
    QVERIFY(posts[0].body.contains(R"("isShared":true,"visibility":"shared")"));
    QVERIFY(posts[1].body.contains(R"("isShared":false,"visibility":"private")"));
    // Counted, not just searched for, so that one fallback writes one line.
    QCOMPARE(DiagLog::instance().dump().count(
                 logLine(u"anno"_s, u"shared-denied→private"_s, u"meeting=m 1/x page=3"_s)),
             1);

    // Refused again: no third try, and the refusal reaches the caller.
    calls = 0;
    _server->route("POST", kAnnotations,
                   [](const RecordedRequest&) { return jsonAnswer(R"({"message":"No annotations"})", 403); });
    QCOMPARE(outcome(repo().createAnnotation(kMeeting, kDoc, 3, u"ink"_s, ink(), true, 0, 0, 1, 1)),
             u"error: No annotations"_s);
    // The two requests from before plus two more: the shared try and the private one, whose
    // refusal is final.
    QCOMPARE(_server->requests("POST", kAnnotations).size(), 4);

    // A private annotation refused is not resent.
    QCOMPARE(outcome(repo().createAnnotation(kMeeting, kDoc, 3, u"ink"_s, ink(), false, 0, 0, 1, 1)),
             u"error: No annotations"_s);
    // Just one more request, since a private annotation has nothing to fall back to.
    QCOMPARE(_server->requests("POST", kAnnotations).size(), 5);
}

void ReviewPackRepositoryTest::createBodyKeysInOrder()
{
    _server->route("POST", kAnnotations, [](const RecordedRequest&) { return jsonAnswer("{}", 201); });
    // Left empty on purpose, so the drawing data in the body comes from the other arguments and
    // defaults.
    AnnotationData data;
    testing::waitTask(repo().createAnnotation(kMeeting, kDoc, 2, u"note"_s, data, true, 0.5, 0.25, 0.03, 0.05,
                                              u"See"_s, true));
    // The drawing data travels as JSON text inside the JSON body, so its quotes are escaped. The
    // note appears as both "text" and "note", and the box both directly and under "geometry".
    const QByteArray dataJson =
        R"({\"type\":\"note\",\"text\":\"See\",\"note\":\"See\",\"lineWidth\":2.5,\"strokeWidth\":2.5,\"x\":0.5,\"y\":0.25,\"width\":0.03,\"height\":0.05,\"source\":\"vesk-mobile\",\"geometry\":{\"x\":0.5,\"y\":0.25,\"width\":0.03,\"height\":0.05}})";
    // The whole body is compared, so an added, dropped or moved key fails the test.
    QCOMPARE(
        _server->lastRequest("POST", kAnnotations).body,
        R"({"reviewFeedback":true,"packVersion":0,"documentArchiveId":"doc-1","pageNo":2,"annotationType":"note","annotationDataJson":")" +
            dataJson +
            R"(","isShared":true,"visibility":"shared","allowWithoutJoin":true,"x":0.5,"y":0.25,"width":0.03,"height":0.05,"noteText":"See"})");

    _server->route("POST", kNotes, [](const RecordedRequest&) { return jsonAnswer(R"({"noteId":"n5"})"); });
    testing::waitTask(repo().createMyNote(kMeeting, kDoc, u"Follow up"_s, 7));
    // The page comes last because it is optional: the update below has none and its body ends
    // before that key.
    QCOMPARE(
        _server->lastRequest("POST", kNotes).body,
        R"({"documentArchiveId":"doc-1","annotationType":"note","noteText":"Follow up","allowWithoutJoin":true,"pageNo":7})"_ba);
    _server->route("PUT", u"/api/live-workspace/{m}/my-notes/{id}"_s,
                   [](const RecordedRequest&) { return jsonAnswer(R"({"noteId":"n5"})"); });
    // No page leaves the key out, while an empty text is sent as "", which clears the note.
    testing::waitTask(repo().updateMyNote(kMeeting, u"n5"_s, kDoc, u""_s, std::nullopt));
    QCOMPARE(
        _server->lastRequest("PUT").body,
        R"({"documentArchiveId":"doc-1","annotationType":"note","noteText":"","allowWithoutJoin":true})"_ba);
}

void ReviewPackRepositoryTest::notes()
{
    int calls = 0;
    // Answers a plain read with an object and a search with a bare list; notes accept both forms.
    _server->route("GET", kNotes, [&calls](const RecordedRequest& r) {
        ++calls;
        if (r.queryValue(u"search"_s).isEmpty())
            return jsonAnswer(R"({"items":[{"noteId":"n1"},{"noteId":"n2"}]})");
        return jsonAnswer(R"([{"noteId":"n2"}])");
    });
    QCOMPARE(ids(testing::waitTask(repo().getMyNotes(kMeeting, kDoc))), u"n1,n2"_s);
    QCOMPARE(_server->lastRequest("GET", kNotes).query.toString(),
             u"documentArchiveId=doc-1&includeAllPages=true&allowWithoutJoin=true"_s);

    _server->setFault("POST", kNotes, RouteFault::withStatus(503));
    // Leaves one note in the queue, to see which of the reads below show it.
    const auto queuedNote = testing::waitTask(repo().createMyNote(kMeeting, kDoc, u"Offline"_s, 2));

    // With a search: the server's matches only, nothing laid over, nothing kept.
    QCOMPARE(ids(testing::waitTask(repo().getMyNotes(kMeeting, kDoc, u"Q3 budget"_s))), u"n2"_s);
    QCOMPARE(_server->lastRequest("GET", kNotes).queryValue(u"search"_s), u"Q3 budget"_s);
    // The search in between has neither replaced the kept notes nor touched the queue.
    QCOMPARE(ids(testing::waitTask(repo().getMyNotes(kMeeting, kDoc))), u"n1,n2,"_s + queuedNote->id);

    // The kept copy is the last answer without a search.
    _server->setFault("GET", kNotes, RouteFault::withStatus(503));
    // Offline, a search cannot be carried out: the whole kept copy comes back, not filtered by
    // "Q3" and without the queued note.
    QCOMPARE(ids(testing::waitTask(repo().getMyNotes(kMeeting, kDoc, u"Q3"_s))), u"n1,n2"_s);
    QCOMPARE(ids(testing::waitTask(repo().getMyNotes(kMeeting, kDoc))), u"n1,n2,"_s + queuedNote->id);
    // Neither the kept notes nor the queued one belong to doc-2.
    QCOMPARE(ids(testing::waitTask(repo().getMyNotes(kMeeting, u"doc-2"_s))), u""_s);

    // The fault would hide the new route, so it has to go before the 401 can be served.
    _server->clearFaults();
    _server->route("GET", kNotes, [](const RecordedRequest&) { return jsonAnswer("{}", 401); });
    QVERIFY_THROWS_EXCEPTION(ServerRefusal, testing::waitTask(repo().getMyNotes(kMeeting, kDoc)));
    // Offline again, to show that the refused read has left both the kept copy and the queue as
    // they were.
    _server->setFault("GET", kNotes, RouteFault::withStatus(503));
    QCOMPARE(ids(testing::waitTask(repo().getMyNotes(kMeeting, kDoc))), u"n1,n2,"_s + queuedNote->id);
}

void ReviewPackRepositoryTest::agendaNavigation()
{
    const QString route = u"/api/live-workspace/{m}/agenda-navigation-map"_s;
    // The handler reads this variable by reference, so a new value changes the next answer without
    // a new route.
    QByteArray answer = R"({"navigation":[]})";
    _server->route("GET", route, [&answer](const RecordedRequest&) { return jsonAnswer(answer); });

    // An empty stored map does not count: the server is asked.
    testing::waitTask(_store->putBaseline(kMeeting, u"agenda-nav"_s, uR"({"navigation":[]})"_s));
    // The call prefers the stored map, but an empty one cannot answer it, so a request goes out
    // with the day and the refresh flag.
    QVERIFY(testing::waitTask(repo().agendaNavigation(kMeeting, u"day 1"_s, true, true)).isEmpty());
    QCOMPARE(_server->requests("GET", route).size(), 1);
    QCOMPARE(_server->lastRequest("GET", route).query.toString(), u"sessionDayId=day 1&refresh=true"_s);

    // One item and a stray number: the number is dropped, which leaves a map of one.
    answer = R"({"navigation":[{"agendaIndex":1,"agendaTitle":"Opening","agendaStartPageNumber":1},7]})";
    QCOMPARE(testing::waitTask(repo().agendaNavigation(kMeeting)).size(), 1);
    // Without a day or a refresh the request has no query at all.
    QCOMPARE(_server->lastRequest("GET", route).query.toString(), u""_s);
    // A stored map with items answers without a request.
    QCOMPARE(testing::waitTask(repo().agendaNavigation(kMeeting, {}, true)).value(0).agendaTitle,
             u"Opening"_s);
    // Two requests so far: the first read and the plain one. The read that preferred the stored
    // map added none.
    QCOMPARE(_server->requests("GET", route).size(), 2);

    // An empty answer does not replace the stored map.
    answer = R"({"navigation":[]})";
    // The caller does see the empty answer; the stored map is kept for offline use only, as the
    // 503 below brings out.
    QVERIFY(testing::waitTask(repo().agendaNavigation(kMeeting)).isEmpty());
    _server->setFault("GET", route, RouteFault::withStatus(503));
    QCOMPARE(testing::waitTask(repo().agendaNavigation(kMeeting)).size(), 1);
    // An error that does not mean offline gives an empty map: no exception, as annotations would
    // throw, and no fallback to the stored one.
    _server->setFault("GET", route, RouteFault::withStatus(501));
    QVERIFY(testing::waitTask(repo().agendaNavigation(kMeeting)).isEmpty());
}

void ReviewPackRepositoryTest::packIdFromSnapshot_data()
{
    QTest::addColumn<QByteArray>("snapshot");
    QTest::addColumn<QString>("expected");
    // Three documents to choose from: ordinary minutes, a pack by type whose "id" is all zeros but
    // which has an "archiveId", and a pack by title.
    const QByteArray docs =
        R"("meetingAssets":{"documents":[{"documentType":"Minutes","id":"min"},
            {"documentType":"MeetingAgendaReviewPack","id":"00000000-0000-0000-0000-000000000000","archiveId":"pack-a"},
            {"documentTitle":"Board Agenda Review","id":"pack-b"}]})";
    // The active document is taken without looking at the list, although the list holds two packs.
    QTest::newRow("active document wins")
        << R"({"syncState":{"activeDocumentId":"act"},)" + docs + "}" << u"act"_s;
    // An all-zero id counts as absent, twice here: once for the active document and once for the
    // first pack, where "archiveId" is used instead.
    QTest::newRow("all-zero active id ignored")
        << R"({"syncState":{"activeDocumentId":"00000000-0000-0000-0000-000000000000"},)" + docs + "}"
        << u"pack-a"_s;
    // No type is given, so the title decides. The pack is chosen over the earlier document "x1",
    // and its id is read from "documentId".
    QTest::newRow("title names the pack")
        << R"({"meetingAssets":{"documents":[{"id":"x1"},{"documentTitle":"2026 review-pack","documentId":"pack-c"}]}})"_ba
        << u"pack-c"_s;
    // A pack without an id is of no use, so the first document that has one is taken, even an
    // ordinary one.
    QTest::newRow("pack without usable id passed over")
        << R"({"meetingAssets":{"documents":[{"documentType":"agendaReview"},{"documentTitle":"Notes","id":"n"}]}})"_ba
        << u"n"_s;
    // The number is skipped and "Budget" has no id, which leaves the minutes.
    QTest::newRow("no pack: first with an id")
        << R"({"meetingAssets":{"documents":[3,{"documentTitle":"Budget"},{"documentTitle":"Minutes","id":"m1"}]}})"_ba
        << u"m1"_s;
    // A snapshot of the wrong shape gives an empty id and not an exception.
    QTest::newRow("documents not a list") << R"({"meetingAssets":{"documents":{}}})"_ba << u""_s;
    QTest::newRow("not an object") << R"([1])"_ba << u""_s;
}

void ReviewPackRepositoryTest::packIdFromSnapshot()
{
    QFETCH(QByteArray, snapshot);
    QFETCH(QString, expected);
    QCOMPARE(ReviewPackRepository::_agendaPackIdFromSnapshot(parsed(snapshot)), expected);
}

void ReviewPackRepositoryTest::packIdFallsBackToBootstrapAndOfflineCopy()
{
    const QString snapshot = u"/api/live-workspace/{m}/snapshot"_s;
    const QString bootstrap = u"/api/live-workspace/{m}/bootstrap"_s;
    // The snapshot is a good answer but names no document, so the repository goes on to the
    // bootstrap request.
    _server->route("GET", snapshot, [](const RecordedRequest&) { return jsonAnswer(R"({"syncState":{}})"); });
    _server->route("POST", bootstrap,
                   [](const RecordedRequest&) { return jsonAnswer(R"({"selectedDocumentId":"sel-1"})"); });
    QCOMPARE(testing::waitTask(repo().resolveDocArchiveId(kStoredMeeting, u"d1"_s)), u"sel-1"_s);
    // The day goes along with both requests, but only the snapshot carries allowWithoutJoin.
    QCOMPARE(_server->lastRequest("GET", snapshot).query.toString(),
             u"allowWithoutJoin=true&sessionDayId=d1"_s);
    QCOMPARE(_server->lastRequest("POST", bootstrap).query.toString(), u"sessionDayId=d1"_s);

    // The selected id is all zeros and counts as none, so the snapshot inside the bootstrap answer
    // is searched as well.
    _server->route("POST", bootstrap, [](const RecordedRequest&) {
        return jsonAnswer(R"({"selectedDocumentId":"00000000-0000-0000-0000-000000000000",
                              "snapshot":{"meetingAssets":{"documents":[{"id":"boot-doc"}]}}})");
    });
    QCOMPARE(testing::waitTask(repo().resolveDocArchiveId(kStoredMeeting)), u"boot-doc"_s);

    // From here on neither request gets through, so the offline store has to supply the id. While
    // it is empty, so is the result.
    _server->setFault("*", snapshot, RouteFault::withStatus(503));
    _server->setFault("*", bootstrap, RouteFault::dropConnection());
    QCOMPARE(testing::waitTask(repo().resolveDocArchiveId(kStoredMeeting)), u""_s);
    // "agenda-pack" is the id under which a pack is kept when its own is unknown, as the next test
    // shows. It names no document on the server, so it must not come back as a result.
    testing::waitTask(
        _store->saveDocumentBytes("%PDF-1.4 a", u"agenda-pack"_s, u"a.pdf"_s, kStoredMeeting, std::nullopt));
    testing::waitTask(
        _store->upsertMeetingDownload(u"agenda-pack"_s, std::nullopt, kStoredMeeting, u"Board"_s));
    QCOMPARE(testing::waitTask(repo().resolveDocArchiveId(kStoredMeeting)), u""_s);
    // A kept document with an id of its own is used next, although the download still points to
    // "agenda-pack".
    testing::waitTask(
        _store->saveDocumentBytes("%PDF-1.4 b", u"kept-doc"_s, u"b.pdf"_s, kStoredMeeting, std::nullopt));
    QCOMPARE(testing::waitTask(repo().resolveDocArchiveId(kStoredMeeting)), u"kept-doc"_s);
    // Once the download names a usable main document, that one is preferred to the other kept
    // documents.
    testing::waitTask(_store->upsertMeetingDownload(u"main-doc"_s, std::nullopt, kStoredMeeting, u"Board"_s));
    QCOMPARE(testing::waitTask(repo().resolveDocArchiveId(kStoredMeeting)), u"main-doc"_s);
}

void ReviewPackRepositoryTest::downloadForOfflineWithoutPackId()
{
    _server->route("GET", u"/api/meetings/{m}/pack/review-pdf"_s, [](const RecordedRequest&) {
        return TestResponse::bytes("%PDF-1.7 pack", "application/pdf");
    });
    _server->route("GET", u"/api/live-workspace/{m}/agenda-navigation-map"_s, [](const RecordedRequest&) {
        return jsonAnswer(R"({"navigation":[{"agendaTitle":"Opening","agendaStartPageNumber":1}]})");
    });
    // The title is blank, so the stored name falls back to "Meeting". Neither a snapshot nor a
    // bootstrap answer is set up, so no pack id can be found.
    const OfflineDownloadResult result =
        testing::waitTask(repo().downloadForOffline(kStoredMeeting, std::nullopt, u"  "_s));
    QCOMPARE(result.documentCount, 1);
    const QList<OfflineCachedDocument> docs =
        testing::waitTask(_store->listDocuments(kStoredMeeting, std::nullopt));
    QCOMPARE(docs.size(), 1);
    QCOMPARE(docs[0].documentArchiveId, u"agenda-pack"_s);
    QCOMPARE(docs[0].fileName, u"Meeting — agenda pack.pdf"_s);
    QCOMPARE(testing::waitTask(_store->listDownloadedMeetings()).value(0).title, u"Meeting"_s);
    // The navigation map belongs to the meeting and is stored. Annotations and notes belong to a
    // document, so without its id they are not even requested, as the checks below confirm.
    QVERIFY(testing::waitTask(_store->getBaseline(kStoredMeeting, u"agenda-nav"_s)));
    QVERIFY(!testing::waitTask(_store->getBaseline(kStoredMeeting, u"annotations"_s)));
    QVERIFY(_server->requests("GET", kAnnotations).isEmpty());
    QVERIFY(_server->requests("GET", kNotes).isEmpty());
}

void ReviewPackRepositoryTest::downloadForOfflineWithPackId()
{
    // Here the snapshot names the active document, so the pack is stored under its own id.
    _server->route("GET", u"/api/live-workspace/{m}/snapshot"_s, [](const RecordedRequest&) {
        return jsonAnswer(R"({"syncState":{"activeDocumentId":"pack-9"}})");
    });
    _server->route("GET", u"/api/meetings/{m}/pack/review-pdf"_s, [](const RecordedRequest&) {
        return TestResponse::bytes("%PDF-1.7 pack", "application/pdf");
    });
    serveAnnotations(R"([{"id":"a"}])");
    // The notes fail with a 500, and the download still has to succeed without them.
    _server->route("GET", kNotes, [](const RecordedRequest&) { return jsonAnswer("x", 500); });
    testing::waitTask(repo().downloadForOffline(
        kStoredMeeting, QDateTime(QDate(2026, 3, 9), QTime(8, 0), Qt::UTC), u" Board meeting "_s));
    const QList<OfflineCachedDocument> docs =
        testing::waitTask(_store->listDocuments(kStoredMeeting, std::nullopt));
    QCOMPARE(docs.value(0).documentArchiveId, u"pack-9"_s);
    // The title is trimmed before it becomes part of the file name.
    QCOMPARE(docs.value(0).fileName, u"Board meeting — agenda pack.pdf"_s);
    // The annotations of the pack are readable offline.
    _server->setFault("GET", kAnnotations, RouteFault::withStatus(503));
    QCOMPARE(ids(testing::waitTask(repo().getAnnotations(kStoredMeeting, u"pack-9"_s))), u"a"_s);

    // A failed PDF stores nothing.
    _server->setFault("GET", u"/api/meetings/{m}/pack/review-pdf"_s, RouteFault::withStatus(404));
    // "m2" is another meeting than kStoredMeeting, so the empty list below cannot be confused with
    // the pack stored above.
    QVERIFY_THROWS_EXCEPTION(ServerRefusal,
                             testing::waitTask(repo().downloadForOffline(u"m2"_s, std::nullopt, u"x"_s)));
    QVERIFY(testing::waitTask(_store->listDocuments(u"m2"_s, std::nullopt)).isEmpty());
}

void ReviewPackRepositoryTest::packPdf()
{
    // The handler reads the status by reference, so the test can switch the pack from missing to
    // available.
    int status = 404;
    _server->route("GET", u"/api/meetings/{m}/pack/review-pdf"_s, [&status](const RecordedRequest&) {
        return status == 200 ? TestResponse::bytes("%PDF-1.7", "application/pdf")
                             : TestResponse::empty(status);
    });
    // Caught by hand because the text matters as well as the type; QFAIL reports a call that did
    // not throw.
    try {
        testing::waitTask(repo().fetchReviewPackPdf(kMeeting, u"day 2"_s));
        QFAIL("a 404 gave a PDF");
    } catch (const ServerRefusal& e) {
        QCOMPARE(e.text(), u"Meeting pack is not available (404)."_s);
    }
    // The timeouts are set on the request by the client, so the recorder has them. The pack gets
    // much longer to arrive than to be asked for.
    QCOMPARE(_recorder->seen.last().sendTimeout, std::optional<std::chrono::milliseconds>(60s));
    QCOMPARE(_recorder->seen.last().receiveTimeout, std::optional<std::chrono::milliseconds>(130s));
    QCOMPARE(_server->lastRequest("GET").rawPath, "/api/meetings/m%201%2Fx/pack/review-pdf"_ba);
    QCOMPARE(_server->lastRequest("GET").queryValue(u"sessionDayId"_s), u"day 2"_s);
    status = 200;
    QCOMPARE(testing::waitTask(repo().fetchReviewPackPdf(kMeeting, {})), "%PDF-1.7"_ba);

    // A success with an empty body is no PDF. It is refused like an error, which is why the
    // message below carries a 200.
    _server->route("GET", u"/MeetingManagement/{m}/preview-final-pack-pdf"_s,
                   [](const RecordedRequest&) { return TestResponse::bytes({}, "application/pdf"); });
    try {
        testing::waitTask(repo().finalPackPdf(kMeeting));
        QFAIL("an empty final pack was taken");
    } catch (const ServerRefusal& e) {
        QCOMPARE(e.text(), u"Final pack is not available (200)."_s);
    }
}

void ReviewPackRepositoryTest::packPdfFromOfflineCopy()
{
    const QString route = u"/api/meetings/{m}/pack/review-pdf"_s;
    _server->route("GET", route, [](const RecordedRequest&) {
        return TestResponse::bytes("%PDF fresh", "application/pdf");
    });
    // Not downloaded: the fresh bytes are not stored.
    ReviewPackPdf pdf = testing::waitTask(repo().reviewPackPdfWithSource(kStoredMeeting, kDoc, {}));
    QCOMPARE(pdf.bytes, "%PDF fresh"_ba);
    QVERIFY(!pdf.fromCache);
    // Looking at a pack does not store it; only a meeting that was downloaded has its copy kept up
    // to date.
    QVERIFY(testing::waitTask(_store->listDocuments(kStoredMeeting, std::nullopt)).isEmpty());

    _server->setFault("GET", route, RouteFault::withStatus(503));
    // Without a kept copy there is nothing to fall back to, so the 503 reaches the caller.
    QVERIFY_THROWS_EXCEPTION(HttpClientException,
                             testing::waitTask(repo().reviewPackPdfWithSource(kStoredMeeting, kDoc, {})));

    // Two steps make a downloaded meeting: the bytes of the document and the entry that names it
    // as the meeting's download.
    testing::waitTask(_store->saveDocumentBytes("%PDF kept", kDoc, u"Board — agenda pack.pdf"_s,
                                                kStoredMeeting, std::nullopt));
    testing::waitTask(_store->upsertMeetingDownload(kDoc, std::nullopt, kStoredMeeting, u"Board"_s));
    pdf = testing::waitTask(repo().reviewPackPdfWithSource(kStoredMeeting, kDoc, {}));
    QCOMPARE(pdf.bytes, "%PDF kept"_ba);
    // The source is reported, so the caller can tell a kept pack from a fresh one.
    QVERIFY(pdf.fromCache);

    // A 404 is an answer from the server and not a lost connection, so the kept copy must not
    // cover it up.
    _server->setFault("GET", route, RouteFault::withStatus(404));
    QVERIFY_THROWS_EXCEPTION(ServerRefusal,
                             testing::waitTask(repo().reviewPackPdfWithSource(kStoredMeeting, kDoc, {})));

    // Downloaded: a fresh pack replaces the kept copy.
    _server->clearFaults();
    pdf = testing::waitTask(repo().reviewPackPdfWithSource(kStoredMeeting, kDoc, {}));
    QVERIFY(!pdf.fromCache);
    // Waits for the new bytes, because the store may be written after the PDF has been handed
    // over.
    QTRY_COMPARE(testing::waitTask(_store->tryGetDocumentBytes(kStoredMeeting, std::nullopt, kDoc))
                     .value_or(QByteArray()),
                 "%PDF fresh"_ba);
    // The new copy brings its own file name and does not keep "Board — agenda pack.pdf".
    QCOMPARE(testing::waitTask(_store->listDocuments(kStoredMeeting, std::nullopt)).value(0).fileName,
             u"Agenda pack.pdf"_s);
}

void ReviewPackRepositoryTest::providerReachesTheOfflineStoreAtUse()
{
    // Client and store are the fixture's, so the test server and queued() see what this repository
    // does. The controller is not replaced and comes from the container.
    ProviderContainer container(
        {dioProvider.overrideWithValue(_http), offlineStoreProvider.overrideWithValue(_store)});
    const std::shared_ptr<ReviewPackRepository> repository = container.read(reviewPackRepositoryProvider);
    _server->setFault("POST", kNotes, RouteFault::withStatus(503));
    const auto note = testing::waitTask(repository->createMyNote(kMeeting, kDoc, u"Offline"_s, 1));
    QVERIFY(note && note->pendingSync);
    QCOMPARE(queued().size(), 1);
    // The failed write has reached the container's own controller, so the provider has wired the
    // repository to it as well as to the store.
    QVERIFY(!container.read(offlineControllerProvider.notifier).controller().status().isOnline);
}

// The repository and its stores work without a window, so a core application is enough.
QTEST_GUILESS_MAIN(ReviewPackRepositoryTest)
#include "tst_review_pack_repository.moc"
