/*
 * Each test puts changes or votes into a fresh store, lets the sync engine make one or more passes
 * and checks the result from three sides: the requests the test server recorded, the rows left in
 * the store's database, and the outcome the pass returned. By default the server answers every
 * workspace request with 200, so a test sets its own routes or faults before the pass that should
 * meet them. Rows are read with plain SQL rather than through the store. The last test runs the
 * same path through the controller, which starts the passes itself.
 */
#include "../network/http/http_harness.h"
#include "../offline/offline_test_support.h"
#include "core/offline/offline_controller.h"
#include "core/offline/offline_store.h"
#include "core/offline/offline_store_backend.h"
#include "core/offline/offline_sync_engine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Both types are columns of test tables, and QTest carries column values by their meta type from
// addColumn to QFETCH.
Q_DECLARE_METATYPE(quorvel::RouteFault)
Q_DECLARE_METATYPE(quorvel::OfflineChangeType)

namespace {

// The fixture's clock starts here and moves only when a test advances it, so ages such as "eight
// days old" don't depend on the day the test runs.
const QDateTime kStart(QDate(2025, 3, 10), QTime(8, 0), Qt::UTC);

// Malformed text and a root that is not an object both give an empty object. A caller that cares
// about an array root has to look for it first, as extractsTheServerIdFromEachShape does.
QJsonObject parse(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

// The replay of queued changes and offline votes against the test organisation server, over the real
// offline store (SQLite files, sealed payloads) and the shared HTTP client with its whole chain.
class OfflineSyncEngineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls init and cleanup around every data row, not just around every test function, so
    // no row sees the queue, routes or request log of the one before.
    void init();
    void cleanup();

    void replaysEachChangeTypeAsItsRequest_data();
    void replaysEachChangeTypeAsItsRequest();
    void extractsTheServerIdFromEachShape_data();
    void extractsTheServerIdFromEachShape();
    void editAfterCreationAddressesTheServerId();
    void creationWithoutIdKeepsTheClientIdAndItsEditIsNotDropped_data();
    void creationWithoutIdKeepsTheClientIdAndItsEditIsNotDropped();
    void editOfARefusedCreationWaitsForIt();
    void answersBecomeRowStatuses_data();
    void answersBecomeRowStatuses();
    void unreachableServerStopsThePass_data();
    void unreachableServerStopsThePass();
    void emptyQueueStillSendsVotesAndReaps();
    void voteAnswers_data();
    void voteAnswers();
    void passEndsWithTheSignIn();
    void changeQueuedAfterClearSyncs();

private:
    // The argument order differs from the store's: meeting comes first here and last in
    // enqueueChange. All four are strings, so a swap would compile. Tests that create an item on
    // the device pass the same id as entity and clientId; edits and deletions pass an empty
    // clientId.
    qint64 enqueue(OfflineChangeType type, const QString& meeting, const QString& entity,
                   const QString& clientId, const QByteArray& body = "{}")
    {
        return waitTask(_store->enqueueChange(type, entity, clientId, meeting, QString::fromUtf8(body)));
    }
    // Runs one sync to its end before returning, so the checks that follow see the final rows.
    // Without an argument the engine gets an empty callback; passEndsWithTheSignIn gives a real
    // one to stop a pass midway.
    SyncOutcome pass(OfflineSyncEngine::StillCurrent current = {})
    {
        return waitTask(_engine->sync(_client, std::move(current)));
    }
    // The database of the store's current scope.
    QString dbPath() const { return _store->scopeFolder() + u"/offline.db"_s; }
    // "status|last_error" of a queue row.
    QString row(qint64 id)
    {
        // The columns come back joined by "|" with SQL NULL as "<null>", e.g. "completed|<null>"
        // for a change without an error. A row that is no longer there reads as an empty text. The
        // path is asked for on each call, so this follows the store when its scope changes.
        return RawDb(dbPath()).value(
            QStringLiteral("SELECT status, last_error FROM offline_sync_queue WHERE queue_id = %1").arg(id));
    }
    // Needs two patterns, because creations post to the collection while edits and deletions carry
    // one more segment, the item's id. The default body is an empty object, so a creation answered
    // with it learns no server id.
    void answerAll(int status, const QJsonValue& body = QJsonObject{})
    {
        // The handlers capture by value since they run during a later pass, when this call and its
        // arguments are gone.
        _harness->server->route("*", u"/api/live-workspace/{m}/{kind}"_s,
                                [=](const RecordedRequest&) { return TestResponse::json(body, status); });
        _harness->server->route("*", u"/api/live-workspace/{m}/{kind}/{id}"_s,
                                [=](const RecordedRequest&) { return TestResponse::json(body, status); });
    }

    OfflineStoreFixture _fx;
    std::unique_ptr<HttpHarness> _harness;
    std::shared_ptr<HttpClient> _client;
    std::shared_ptr<OfflineStore> _store;
    std::unique_ptr<OfflineSyncEngine> _engine;
};

void OfflineSyncEngineTest::init()
{
    // Must come first: the store and the clock used below both come from the fixture.
    _fx.setUp(kStart);
    _harness = std::make_unique<HttpHarness>();
    _client = _harness->client();
    _store = _fx.newStore();
    // The engine receives a plain pointer to the fixture's clock, so it must be gone before the
    // fixture takes the clock down.
    _engine = std::make_unique<OfflineSyncEngine>(_store, _fx.clock.get());
    // Registered before any test body runs. Tests lay their own routes over it, either narrower
    // ones or the same pattern again, and count on the later one being used.
    answerAll(200);
}

void OfflineSyncEngineTest::cleanup()
{
    // Goes in the reverse order of init: the engine before its store and clock, the client before
    // the harness it came from, the fixture last.
    _engine.reset();
    _store.reset();
    _client.reset();
    _harness.reset();
    _fx.tearDown();
}

void OfflineSyncEngineTest::replaysEachChangeTypeAsItsRequest_data()
{
    QTest::addColumn<OfflineChangeType>("type");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("allowWithoutJoin");
    // Holds allowWithoutJoin on purpose. For additions and edits the flag has to stay in the body
    // and must not turn up in the query as well.
    const QByteArray note = R"({"noteText":"Check figure 3","pageNo":4,"allowWithoutJoin":true})";
    const QByteArray ink = R"({"annotationType":"ink","pageNo":2,"isShared":false})";
    QTest::newRow("annotation added") << OfflineChangeType::annotationAdd << ink << "POST"_ba
                                      << u"/api/live-workspace/m 1/annotations"_s << QString();
    QTest::newRow("annotation edited") << OfflineChangeType::annotationUpdate << ink << "PUT"_ba
                                       << u"/api/live-workspace/m 1/annotations/a/7"_s << QString();
    // The stored body has no flag, and the deletion is still expected to send
    // allowWithoutJoin=true. The query says false just when the stored body does, as in the note
    // deletion below.
    QTest::newRow("annotation deleted, no flag")
        << OfflineChangeType::annotationDelete << R"({"annotationId":"a/7"})"_ba
        << "DELETE"_ba << u"/api/live-workspace/m 1/annotations/a/7"_s << u"true"_s;
    QTest::newRow("note added") << OfflineChangeType::noteAdd << note << "POST"_ba
                                << u"/api/live-workspace/m 1/my-notes"_s << QString();
    QTest::newRow("note edited") << OfflineChangeType::noteUpdate << note << "PUT"_ba
                                 << u"/api/live-workspace/m 1/my-notes/a/7"_s << QString();
    QTest::newRow("note deleted, flag false")
        << OfflineChangeType::noteDelete << R"({"noteId":"a/7","allowWithoutJoin":false})"_ba
        << "DELETE"_ba << u"/api/live-workspace/m 1/my-notes/a/7"_s << u"false"_s;
    QTest::newRow("comment posted") << OfflineChangeType::commentAdd << R"({"text":"Agreed"})"_ba
                                    << "POST"_ba << u"/api/live-workspace/m 1/comments"_s << QString();
}

void OfflineSyncEngineTest::replaysEachChangeTypeAsItsRequest()
{
    QFETCH(OfflineChangeType, type);
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QString, allowWithoutJoin);
    // An id with a slash and a meeting id with a space: each stays one path segment.
    const qint64 id = enqueue(type, u"m 1"_s, u"a/7"_s, QString(), stored);

    const SyncOutcome outcome = pass();

    const QList<RecordedRequest> log = _harness->server->requests();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].method, method);
    // This path is the decoded one, so it shows the space and the slash as they were queued. The
    // raw path checked next must not contain "a/7", since a bare slash there would split the id
    // into two segments.
    QCOMPARE(log[0].path, path);
    QVERIFY(!log[0].rawPath.contains("a/7"));
    // A deletion has no body on the wire. What was stored for it serves only to build the query.
    if (method == "DELETE") {
        QVERIFY(log[0].body.isEmpty());
        QCOMPARE(log[0].queryValue(u"allowWithoutJoin"_s), allowWithoutJoin);
    } else {
        // The stored body exactly as it was queued.
        QCOMPARE(log[0].body, stored);
        QVERIFY(!log[0].query.hasQueryItem(u"allowWithoutJoin"_s));
    }
    QCOMPARE(row(id), u"completed|<null>"_s);
    QCOMPARE(outcome, (SyncOutcome{.reached = true, .conflicts = 0, .failed = 0, .sent = 1}));
}

void OfflineSyncEngineTest::extractsTheServerIdFromEachShape_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("id");
    // Rows with two ids fix the order of preference: annotationId before id, id before noteId. An
    // empty id counts as missing, so {"id":"","noteId":"s3"} gives s3.
    QTest::newRow("annotationId") << R"({"annotationId":"s1","id":"s2"})"_ba << u"s1"_s;
    QTest::newRow("id") << R"({"id":"s2","noteId":"s3"})"_ba << u"s2"_s;
    QTest::newRow("noteId") << R"({"id":"","noteId":"s3"})"_ba << u"s3"_s;
    QTest::newRow("myNoteId") << R"({"myNoteId":"s4"})"_ba << u"s4"_s;
    // A numeric id is turned into text, since entity ids are kept as strings.
    QTest::newRow("commentId, a number") << R"({"commentId":5120})"_ba << u"5120"_s;
    QTest::newRow("inside data") << R"({"data":{"id":"s6"}})"_ba << u"s6"_s;
    // What lies inside data is looked at before the root, so s7 wins over the root's "x".
    QTest::newRow("inside data.annotation")
        << R"({"data":{"annotation":{"annotationId":"s7"}},"id":"x"})"_ba << u"s7"_s;
    QTest::newRow("inside annotation") << R"({"annotation":{"id":"s8"}})"_ba << u"s8"_s;
    QTest::newRow("no id") << R"({"ok":true})"_ba << QString();
    QTest::newRow("not an object") << R"(["s9"])"_ba << QString();
}

void OfflineSyncEngineTest::extractsTheServerIdFromEachShape()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, id);
    // parse() would turn an array into an empty object and hide the case under test, so an array
    // root is wrapped separately.
    const std::optional<QString> found = OfflineSyncEngine::_extractId(
        QJsonDocument::fromJson(body).isArray() ? QJsonValue(QJsonDocument::fromJson(body).array())
                                                : QJsonValue(parse(body)));
    QCOMPARE(found.value_or(QString()), id);
    // No id has to be an empty optional, not an optional holding an empty string, which a caller
    // could take for a real id.
    QCOMPARE(found.has_value(), !id.isEmpty());
}

// Follows an id from the creation's answer to the edit queued behind it. The answer to c-1 holds
// srv-9, the queued edit's entity_id changes from c-1 to srv-9, and its PUT then goes to
// my-notes/srv-9, all in one pass.
void OfflineSyncEngineTest::editAfterCreationAddressesTheServerId()
{
    _harness->server->routeJson("POST", u"/api/live-workspace/m1/my-notes"_s,
                                QJsonObject{{u"data"_s, QJsonObject{{u"noteId"_s, u"srv-9"_s}}}});
    const qint64 add = enqueue(OfflineChangeType::noteAdd, u"m1"_s, u"c-1"_s, u"c-1"_s);
    const qint64 other = enqueue(OfflineChangeType::noteAdd, u"m1"_s, u"c-2"_s, u"c-2"_s);
    const qint64 edit =
        enqueue(OfflineChangeType::noteUpdate, u"m1"_s, u"c-1"_s, QString(), R"({"noteText":"v2"})");
    // The same client id in another meeting is another item.
    const qint64 elsewhere = enqueue(OfflineChangeType::noteDelete, u"m2"_s, u"c-1"_s, QString());
    // The 400 makes the deletion in m2 the single failure counted at the end. Its row also shows
    // that the new id was not applied across meetings.
    _harness->server->setFault("*", u"/api/live-workspace/m2/my-notes/{id}"_s, RouteFault::withStatus(400));

    const SyncOutcome outcome = pass();

    QCOMPARE(_harness->server->requests("PUT", u"/api/live-workspace/m1/my-notes/srv-9"_s).size(), 1);
    QCOMPARE(_harness->server->requests("DELETE", u"/api/live-workspace/m2/my-notes/c-1"_s).size(), 1);
    RawDb db(dbPath());
    // Reads the queue itself: the new id has to be stored in the waiting rows, not merely used in
    // the address of the request.
    const auto entity = [&](qint64 id) {
        return db.value(
            QStringLiteral("SELECT entity_id FROM offline_sync_queue WHERE queue_id = %1").arg(id));
    };
    QCOMPARE(entity(add), u"srv-9"_s);
    QCOMPARE(entity(other), u"srv-9"_s); // the server gave every creation the same answer
    QCOMPARE(entity(edit), u"srv-9"_s);
    QCOMPARE(entity(elsewhere), u"c-1"_s);
    QCOMPARE(row(edit), u"completed|<null>"_s);
    QCOMPARE(outcome.failed, 1);
}

void OfflineSyncEngineTest::creationWithoutIdKeepsTheClientIdAndItsEditIsNotDropped_data()
{
    QTest::addColumn<bool>("editLater");
    QTest::newRow("edit in the same pass") << false;
    QTest::newRow("edit queued after the creation's pass") << true;
}

// The same 404 has to end in two ways. For c-1, whose creation brought back no server id, it is a
// failure, because the user's edit reached nothing. For srv-4, which no queued change created, it
// means the item is already gone.
void OfflineSyncEngineTest::creationWithoutIdKeepsTheClientIdAndItsEditIsNotDropped()
{
    QFETCH(bool, editLater);
    // Edits and deletions: the item is not there.
    _harness->server->route("*", u"/api/live-workspace/{m}/{kind}/{id}"_s,
                            [](const RecordedRequest&) { return TestResponse::json(QJsonObject{}, 404); });
    const qint64 add = enqueue(OfflineChangeType::annotationAdd, u"m1"_s, u"c-1"_s, u"c-1"_s);
    // Here the creation is already completed when its edit is queued, so the engine has to
    // recognise c-1 as a device id from a finished row too.
    if (editLater)
        pass();
    const qint64 edit = enqueue(OfflineChangeType::annotationUpdate, u"m1"_s, u"c-1"_s, QString());
    const qint64 gone = enqueue(OfflineChangeType::annotationDelete, u"m1"_s, u"srv-4"_s, QString());

    const SyncOutcome outcome = pass();

    QCOMPARE(row(add), u"completed|<null>"_s);
    QCOMPARE(_harness->server->requests("PUT", u"/api/live-workspace/m1/annotations/c-1"_s).size(), 1);
    // The server never knew the device's id: the edit is not "synced", it failed.
    QCOMPARE(row(edit), u"failed|Server rejected (HTTP 404)"_s);
    // A server id answered 404 is gone already: done.
    QCOMPARE(row(gone), u"completed|<null>"_s);
    QCOMPARE(outcome.failed, 1);
}

// Changes to an item that the server has not accepted yet are held back, not sent and not failed.
// The creation is refused in the first pass and accepted in the second.
void OfflineSyncEngineTest::editOfARefusedCreationWaitsForIt()
{
    _harness->server->routeJson("POST", u"/api/live-workspace/m1/my-notes"_s, QJsonObject{}, 400);
    const qint64 add = enqueue(OfflineChangeType::noteAdd, u"m1"_s, u"c-1"_s, u"c-1"_s);
    const qint64 edit = enqueue(OfflineChangeType::noteUpdate, u"m1"_s, u"c-1"_s, QString());
    const qint64 drop = enqueue(OfflineChangeType::noteDelete, u"m1"_s, u"c-1"_s, QString());

    pass();

    QCOMPARE(row(add), u"failed|Server rejected (HTTP 400)"_s);
    // One request in all: neither the edit nor the deletion went out under c-1, and their rows
    // below carry no error.
    QCOMPARE(_harness->server->requests().size(), 1);
    QCOMPARE(row(edit), u"pending|<null>"_s);
    QCOMPARE(row(drop), u"pending|<null>"_s);

    // Once the creation is accepted, its edits follow in the same pass under the server's id.
    _harness->server->routeJson("POST", u"/api/live-workspace/m1/my-notes"_s,
                                QJsonObject{{u"id"_s, u"n-5"_s}});
    // A failed change is not final. This pass sends the refused creation again, learns n-5 from
    // the answer and moves the edit and the deletion to that id.
    pass();
    QCOMPARE(row(add), u"completed|<null>"_s);
    QCOMPARE(row(edit), u"completed|<null>"_s);
    QCOMPARE(_harness->server->requests("DELETE", u"/api/live-workspace/m1/my-notes/n-5"_s).size(), 1);
}

void OfflineSyncEngineTest::answersBecomeRowStatuses_data()
{
    QTest::addColumn<OfflineChangeType>("type");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("conflicts");
    QTest::addColumn<int>("failed");
    // The placeholder takes the HTTP status. Both 409 and 412 count as conflicts, which have a
    // counter of their own and are not added to the failures.
    const QString conflict = u"conflict|Conflict (%1) — reopen the latest workspace and retry"_s;
    QTest::newRow("created 201") << OfflineChangeType::commentAdd << 201 << u"completed|<null>"_s << 0 << 0;
    QTest::newRow("deletion 404: gone")
        << OfflineChangeType::noteDelete << 404 << u"completed|<null>"_s << 0 << 0;
    QTest::newRow("edit 410: gone") << OfflineChangeType::annotationUpdate << 410 << u"completed|<null>"_s
                                    << 0 << 0;
    // A creation has no item that could already be gone, so 404 is a refusal here, although it
    // completes a deletion.
    QTest::newRow("creation 404") << OfflineChangeType::annotationAdd << 404
                                  << u"failed|Server rejected (HTTP 404)"_s << 0 << 1;
    QTest::newRow("edit 409") << OfflineChangeType::noteUpdate << 409 << conflict.arg(409) << 1 << 0;
    QTest::newRow("deletion 412") << OfflineChangeType::annotationDelete << 412 << conflict.arg(412) << 1
                                  << 0;
    QTest::newRow("edit 400") << OfflineChangeType::noteUpdate << 400
                              << u"failed|Server rejected (HTTP 400)"_s << 0 << 1;
    QTest::newRow("edit 403") << OfflineChangeType::annotationUpdate << 403
                              << u"failed|Server rejected (HTTP 403)"_s << 0 << 1;
    // Raised by the client rather than returned; still the server's answer, not a lost connection.
    QTest::newRow("creation 500") << OfflineChangeType::noteAdd << 500
                                  << u"failed|Server rejected (HTTP 500)"_s << 0 << 1;
    // The statuses 408, 502, 503 and 504 are left out of this table because they stop the pass;
    // see unreachableServerStopsThePass.
    QTest::newRow("edit 501") << OfflineChangeType::noteUpdate << 501
                              << u"failed|Server rejected (HTTP 501)"_s << 0 << 1;
}

void OfflineSyncEngineTest::answersBecomeRowStatuses()
{
    QFETCH(OfflineChangeType, type);
    QFETCH(int, status);
    QFETCH(QString, row);
    QFETCH(int, conflicts);
    QFETCH(int, failed);
    // Has to come before the m2 route, which keeps the second change accepted whatever status the
    // row under test uses.
    answerAll(status);
    const qint64 id = enqueue(type, u"m1"_s, u"srv-1"_s, QString());
    // A later change in another meeting is still sent: a refusal never stops the pass.
    _harness->server->routeJson("POST", u"/api/live-workspace/m2/comments"_s,
                                QJsonObject{{u"id"_s, u"k1"_s}});
    const qint64 next = enqueue(OfflineChangeType::commentAdd, u"m2"_s, u"c-9"_s, u"c-9"_s);

    const SyncOutcome outcome = pass();

    // The fetched column named row hides the member function, so the call needs this->.
    QCOMPARE(this->row(id), row);
    QCOMPARE(this->row(next), u"completed|<null>"_s);
    // The count of sent changes includes refused ones: with an edit answered 400 it is still 2,
    // because the server answered both.
    QCOMPARE(outcome, (SyncOutcome{.reached = true, .conflicts = conflicts, .failed = failed, .sent = 2}));
    RawDb db(dbPath());
    // A meeting counts as online once the server has answered for it, even when the answer was a
    // refusal.
    QCOMPARE(db.rows(u"SELECT meeting_id, session_key, is_online FROM offline_sync_status ORDER BY 1"_s),
             (QStringList{u"m1|default|1"_s, u"m2|default|1"_s}));
    // Only a refusal or a conflict adds an attempt; a change completed at the first try stays at
    // 0.
    QCOMPARE(db.value(u"SELECT attempts FROM offline_sync_queue WHERE queue_id = %1"_s.arg(id)),
             QString::number(row.startsWith(u"completed") ? 0 : 1));
}

void OfflineSyncEngineTest::unreachableServerStopsThePass_data()
{
    // These statuses are treated like a dropped connection: they say nothing about the change
    // itself, so it must stay pending.
    QTest::addColumn<RouteFault>("fault");
    QTest::newRow("connection dropped") << RouteFault::dropConnection();
    QTest::newRow("502 from a gateway") << RouteFault::withStatus(502);
    QTest::newRow("503") << RouteFault::withStatus(503);
    QTest::newRow("504") << RouteFault::withStatus(504);
    QTest::newRow("408") << RouteFault::withStatus(408);
}

void OfflineSyncEngineTest::unreachableServerStopsThePass()
{
    QFETCH(RouteFault, fault);
    QList<qint64> ids;
    // One change for each of the meetings m1 to m5, with the fault on m3. So ids[0] and ids[1] are
    // answered, ids[2] meets the fault, and ids[3] and ids[4] must not be tried.
    for (int i = 1; i <= 5; ++i)
        ids << enqueue(OfflineChangeType::noteAdd, u"m%1"_s.arg(i), u"c-%1"_s.arg(i), u"c-%1"_s.arg(i));
    _harness->server->setFault("POST", u"/api/live-workspace/m3/my-notes"_s, fault);
    _harness->server->routeJson("POST", u"/api/desktop/resolutions/{id}/vote"_s, QJsonObject{});
    // A waiting vote, to show that a pass cut short does not go on to the votes.
    waitTask(_store->upsertVote(QString(), u"for"_s, QString(), u"r1"_s, u"u-17"_s));

    const SyncOutcome outcome = pass();

    QCOMPARE(row(ids[0]), u"completed|<null>"_s);
    QCOMPARE(row(ids[1]), u"completed|<null>"_s);
    RawDb db(dbPath());
    for (int i = 2; i < 5; ++i) {
        // The change that met the fault looks the same as the two never tried: no attempt counted
        // and no time noted. Time spent offline therefore doesn't use up attempts.
        QCOMPARE(
            db.value(
                u"SELECT status, attempts, last_attempt_utc FROM offline_sync_queue WHERE queue_id = %1"_s
                    .arg(ids[i])),
            u"pending|0|<null>"_s);
    }
    // Nothing after the unreachable one was sent (the connection layer may resend that one itself).
    QCOMPARE(_harness->server->requests("POST", u"/api/live-workspace/m4/my-notes"_s).size(), 0);
    QCOMPARE(_harness->server->requests("POST", u"/api/live-workspace/m5/my-notes"_s).size(), 0);
    QCOMPARE(_harness->server->requests("POST", u"/api/desktop/resolutions/{id}/vote"_s).size(), 0);
    QVERIFY(!outcome.reached);
    QCOMPARE(outcome.failed, 0);
    // The meetings it touched are recorded as not reached, with no sync time.
    QCOMPARE(db.rows(u"SELECT meeting_id, is_online, last_sync_utc FROM offline_sync_status ORDER BY 1"_s),
             (QStringList{u"m1|0|<null>"_s, u"m2|0|<null>"_s, u"m3|0|<null>"_s}));

    // The next pass starts again with the oldest left.
    _harness->server->clearFaults();
    // The vote left waiting goes out in this pass too, as its route has been there since before
    // the first one.
    QVERIFY(pass().reached);
    for (qint64 id : ids)
        QCOMPARE(row(id), u"completed|<null>"_s);
}

void OfflineSyncEngineTest::emptyQueueStillSendsVotesAndReaps()
{
    _harness->server->routeJson("POST", u"/api/desktop/resolutions/{id}/vote"_s, QJsonObject{});
    // Old finished work: a change completed four days ago and a vote synced eight days ago.
    const qint64 old = enqueue(OfflineChangeType::noteAdd, u"m1"_s, u"c-1"_s, u"c-1"_s);
    // This change and the vote below are finished before the clock moves, so both are eight days
    // old when the pass runs.
    waitTask(_store->markCompleted(old));
    waitTask(_store->upsertVote(QString(), u"against"_s, QString(), u"r-old"_s, u"u-17"_s));
    waitTask(_store->markVoteSynced(u"r-old"_s, u"u-17"_s));
    _fx.clock->advance(std::chrono::hours(24 * 8));
    // The arguments are answers, choice, note, resolution and, last, the id that markVoteSynced
    // also takes. The resolution id has a space in it to show that it stays one path segment.
    waitTask(_store->upsertVote(u"[{\"q\":1,\"a\":\"yes\"}]"_s, u"for"_s, u"With the amendment"_s, u"r 1"_s,
                                u"u-17"_s));
    waitTask(_store->upsertVote(QString(), u"abstain"_s, QString(), u"r2"_s, u"u-17"_s));

    const SyncOutcome outcome = pass();

    const QList<RecordedRequest> votes =
        _harness->server->requests("POST", u"/api/desktop/resolutions/{id}/vote"_s);
    // Just the two votes cast after the clock moved; r-old was already synced and is not sent
    // again.
    QCOMPARE(votes.size(), 2);
    QCOMPARE(votes[0].path, u"/api/desktop/resolutions/r 1/vote"_s);
    QCOMPARE(votes[0].json().toObject(), (QJsonObject{{u"choice"_s, u"for"_s},
                                                      {u"note"_s, u"With the amendment"_s},
                                                      {u"answersJson"_s, u"[{\"q\":1,\"a\":\"yes\"}]"_s}}));
    // Without answers the key answersJson is left out altogether, while an absent note is still
    // sent as an empty string.
    QCOMPARE(votes[1].json().toObject(), (QJsonObject{{u"choice"_s, u"abstain"_s}, {u"note"_s, QString()}}));
    RawDb db(dbPath());
    // The vote r-old is gone from the table, and the count below shows the same for the old
    // change. The votes synced in this very pass stay.
    QCOMPARE(db.rows(u"SELECT resolution_id, status FROM offline_resolution_votes ORDER BY 1"_s),
             (QStringList{u"r 1|synced"_s, u"r2|synced"_s}));
    QCOMPARE(db.value(u"SELECT COUNT(*) FROM offline_sync_queue"_s), u"0"_s);
    QVERIFY(outcome.reached);
    // Votes count as sent too; the queue held nothing to send.
    QCOMPARE(outcome.sent, 2);
}

void OfflineSyncEngineTest::voteAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("row");
    QTest::newRow("200") << 200 << u"synced|<null>"_s;
    // A vote has no conflict status: 409 ends it just as 400 does, while a queued change answered
    // 409 is marked as a conflict.
    QTest::newRow("400: refused for good") << 400 << u"failedPermanent|Vote rejected (HTTP 400)"_s;
    QTest::newRow("409: refused for good") << 409 << u"failedPermanent|Vote rejected (HTTP 409)"_s;
    QTest::newRow("401: waits") << 401 << u"pending|<null>"_s;
    QTest::newRow("408: waits") << 408 << u"pending|<null>"_s;
    QTest::newRow("429: waits") << 429 << u"pending|<null>"_s;
    // Differs from a queued change, which a 500 marks as failed. A vote stays pending without an
    // error and is tried again.
    QTest::newRow("500: waits") << 500 << u"pending|<null>"_s;
    QTest::newRow("503: waits") << 503 << u"pending|<null>"_s;
}

void OfflineSyncEngineTest::voteAnswers()
{
    QFETCH(int, status);
    QFETCH(QString, row);
    _harness->server->routeJson("POST", u"/api/desktop/resolutions/{id}/vote"_s, QJsonObject{}, status);
    waitTask(_store->upsertVote(QString(), u"for"_s, QString(), u"r1"_s, u"u-17"_s));

    pass();
    RawDb db(dbPath());
    QCOMPARE(db.value(u"SELECT status, last_error FROM offline_resolution_votes"_s), row);

    // A refused vote is never sent again; a waiting one is.
    _harness->server->clearLog();
    // The log was emptied just before, so the count below covers this second pass alone.
    pass();
    QCOMPARE(_harness->server->requests().size(), row.startsWith(u"pending") ? 1 : 0);
}

void OfflineSyncEngineTest::passEndsWithTheSignIn()
{
    const qint64 first = enqueue(OfflineChangeType::noteAdd, u"m1"_s, u"c-1"_s, u"c-1"_s);
    const qint64 second = enqueue(OfflineChangeType::noteAdd, u"m1"_s, u"c-2"_s, u"c-2"_s);
    waitTask(_store->upsertVote(QString(), u"for"_s, QString(), u"r1"_s, u"u-17"_s));
    // The user signs out while the first request is on its way.
    bool signedIn = true;
    // Turns the callback's answer to false once the server has the first request, so the sign-out
    // falls between that request and the handling of its answer.
    connect(_harness->server.get(), &TestOrgServer::requestReceived, this, [&] { signedIn = false; });

    const SyncOutcome outcome = pass([&] { return signedIn; });

    // The first change was answered with 200 and still must not be marked. The pass therefore has
    // to ask the callback again after an answer, before it writes anything.
    QVERIFY(outcome.cancelled);
    QCOMPARE(_harness->server->requests().size(), 1);
    // Nothing written after the sign-out: the answered change is sent again by the next pass.
    QCOMPARE(row(first), u"pending|<null>"_s);
    QCOMPARE(row(second), u"pending|<null>"_s);
    RawDb db(dbPath());
    QCOMPARE(db.value(u"SELECT COUNT(*) FROM offline_sync_status"_s), u"0"_s);
    QCOMPARE(db.value(u"SELECT status FROM offline_resolution_votes"_s), u"pending"_s);
}

void OfflineSyncEngineTest::changeQueuedAfterClearSyncs()
{
    OfflineController controller(nullptr, _fx.clock.get());
    // The controller gets an engine of its own over the same store, so enqueue() and row() work on
    // the data it syncs. The engine built in init stays idle in this test.
    controller.setBackend(std::make_shared<OfflineStoreBackend>(
        _store, std::make_shared<OfflineSyncEngine>(_store, _fx.clock.get())));
    controller.setHttpClientSource([this] { return _client; });
    waitTask(controller.configure(u"https://board.northwind.example"_s, u"sara@northwind.example"_s));
    _harness->server->setFault("*", u"/api/live-workspace/{m}/{kind}"_s, RouteFault::dropConnection());
    const qint64 lost = enqueue(OfflineChangeType::noteAdd, u"m1"_s, u"c-1"_s, u"c-1"_s);
    // enqueue() writes straight to the store, so the controller has to be told that there is
    // something to send.
    waitTask(controller.noteQueued());
    // The controller's pass runs on its own, so its effects are waited for with the QTRY macros
    // instead of being read at once.
    QTRY_COMPARE(controller.status().pendingCount, 1);
    QVERIFY(!controller.status().isOnline);
    // The pass that met the fault must be over before clear(), or the two could overlap and the
    // checks below would depend on timing.
    QTRY_VERIFY(!controller.isSyncing());

    waitTask(controller.clear());
    QCOMPARE(row(lost), QString());
    // Clearing removes the data and resets the status but keeps the binding to the user, so
    // configure() is not called a second time.
    QVERIFY(controller.isConfigured());
    QCOMPARE(controller.status(), OfflineGlobalStatus{});

    // Still bound to this user: the next change offline is sent once the server answers again.
    _harness->server->clearFaults();
    // Drops the requests made for the lost change. If clear() had left that change behind, it
    // would show up below as a second POST.
    _harness->server->clearLog();
    const qint64 later = enqueue(OfflineChangeType::noteAdd, u"m1"_s, u"c-2"_s, u"c-2"_s);
    waitTask(controller.noteQueued());
    QTRY_COMPARE(row(later), u"completed|<null>"_s);
    QStringList sent;
    for (const RecordedRequest& request : _harness->server->requests())
        sent << QString::fromLatin1(request.method) + u' ' + request.path;
    QCOMPARE(sent, QStringList{u"POST /api/live-workspace/m1/my-notes"_s});
    // The row may be completed before the controller has refreshed its status, so this check waits
    // as well.
    QTRY_VERIFY(controller.status().isOnline);
    QCOMPARE(controller.status().pendingCount, 0);
}

QTEST_MAIN(OfflineSyncEngineTest)
#include "tst_offline_sync_engine.moc"
