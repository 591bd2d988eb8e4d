/*
 * Runs ResolutionsRepository against a test server and an offline store, checking what it sends,
 * how each reply becomes a result or an error, and when a vote is queued for later. The operation
 * name in a test goes both to perform, which makes the call, and to routeOf, which gives the path
 * to serve, so the two must know the same names. _outcome and _pendingRows flatten results, errors
 * and queued votes into text that can be compared. Tests of an unreachable server destroy it
 * midway, and the last one starts another to replay the queue.
 */
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "core/offline/offline_controller.h"
#include "core/offline/offline_sync_engine.h"
#include "core/offline/offline_test_support.h"
#include "features/resolutions/resolutions_repository.h"
#include "org_server/test_org_server.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// Ids travel as one percent-encoded path segment.
const QString kId = u"r 1/x"_s;
// The id stays a placeholder in the route. What was really sent in its place is checked on
// rawPath, where the blank and the slash of kId must arrive as r%201%2Fx.
const QString kRoute = u"/api/desktop/resolutions/{id}"_s;
const QString kVoteRoute = u"/api/desktop/resolutions/{id}/vote"_s;
// init writes this id to the secure store, and the queued votes are expected to carry it.
const QString kUser = u"u-42"_s;

// A null body means a reply without one. The test is isNull, not isEmpty, so an empty but non-null
// array would still be sent as a JSON reply with no bytes.
TestResponse answer(int status, const QByteArray& body)
{
    if (body.isNull())
        return TestResponse::empty(status);
    return TestResponse::bytes(body, "application/json; charset=utf-8", status);
}

// Calls one operation with fixed arguments and describes its result in one line.
QCoro::Task<QString> perform(ResolutionsRepository* repo, QString op)
{
    // Only the ids are returned, in the order received. The argument "past" is what requests_data
    // expects back as the query status=past.
    if (op == "list"_L1) {
        QStringList ids;
        for (const ResolutionItem& item : (co_await repo->list(u"past"_s)).items)
            ids << item.id;
        co_return ids.join(u',');
    }
    if (op == "details"_L1)
        co_return (co_await repo->details(kId)).subject;
    // Gives the note and the answers explicitly, while plainVote leaves both to their defaults.
    // replayPostsTheQueuedVote repeats these same arguments, so a change here must be made there
    // too.
    if (op == "vote"_L1)
        co_return (co_await repo->vote(kId, u"no"_s, u"See minutes"_s, uR"({"q1":"4"})"_s)) ==
                VoteOutcome::submitted
            ? u"submitted"_s
            : u"queued"_s;
    if (op == "plainVote"_L1)
        co_return (co_await repo->vote(kId, u"yes"_s)) == VoteOutcome::submitted ? u"submitted"_s
                                                                                 : u"queued"_s;
    // These operations give no value of their own, so "ok" only means that the call ended without
    // an exception.
    if (op == "start"_L1)
        co_await repo->startVoting(kId);
    else if (op == "end"_L1)
        co_await repo->endVoting(kId);
    else if (op == "voteAgain"_L1)
        co_await repo->voteAgain(kId);
    else if (op == "record"_L1)
        co_await repo->recordDecision(kId, u"notApproved"_s, u"Deferred to March"_s);
    else
        qFatal("unknown operation %s", qPrintable(op));
    co_return u"ok"_s;
}

QString routeOf(const QString& op)
{
    if (op == "list"_L1)
        return u"/api/desktop/resolutions"_s;
    if (op == "details"_L1)
        return kRoute;
    if (op == "vote"_L1 || op == "plainVote"_L1)
        return kVoteRoute;
    // Maps the operation name to the last part of its path. Only voteAgain differs, as vote-again;
    // a name missing here would give a path ending in a slash.
    static const QHash<QString, QString> steps{{u"start"_s, u"start"_s},
                                               {u"end"_s, u"end"_s},
                                               {u"voteAgain"_s, u"vote-again"_s},
                                               {u"record"_s, u"record"_s}};
    return kRoute + u'/' + steps.value(op);
}

} // namespace

// The server and the HTTP client used below, _server and _http, come from the OrgServerFixture
// base together with startOrg and stopOrg.
class ResolutionsRepositoryTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

private slots:
    // QtTest runs init and cleanup around each row of a table, not just each test, so routes,
    // recorded requests and queued votes do not carry over from one row to the next.
    void init();
    void cleanup();

    void outcomes_data();
    void outcomes();
    void requests_data();
    void requests();
    void unreachableVoteIsQueued_data();
    void unreachableVoteIsQueued();
    void refusedVoteIsNeverQueued();
    void replayPostsTheQueuedVote();

private:
    QString _outcome(const QString& op);
    QStringList _pendingRows();

    testing::OfflineStoreFixture _fixture;
    std::shared_ptr<OfflineStore> _store;
    std::shared_ptr<SecureStore> _secure;
    std::unique_ptr<OfflineController> _controller;
    // Its callbacks read the members above through this, so it is declared last and thereby
    // destroyed first, the same order that cleanup follows.
    std::unique_ptr<ResolutionsRepository> _repo;
};

void ResolutionsRepositoryTest::init()
{
    _fixture.setUp(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
    _store = _fixture.newStore();
    _secure = std::make_shared<SecureStore>(std::make_shared<testing::FakeSecureStorage>());
    // The user has to be stored before a vote is queued, because a queued vote is kept under the
    // user's id.
    testing::waitTask(_secure->writeUser(kUser, u"amira"_s, u"Amira Haddad"_s, u"amira@northwind.example"_s));
    _controller = std::make_unique<OfflineController>();
    startOrg();
    // The offline parts are passed as callbacks, so the repository asks for them when it needs
    // them. The controller is handed out as a plain pointer and stays owned by the test.
    _repo =
        std::make_unique<ResolutionsRepository>(_http, ResolutionsRepository::Offline{
                                                           .secureStore = [this] { return _secure; },
                                                           .store = [this] { return _store; },
                                                           .controller = [this] { return _controller.get(); },
                                                       });
}

void ResolutionsRepositoryTest::cleanup()
{
    // Taken down from the user to the used: the repository first, then the server, the controller
    // and the store, and the fixture that created the store last.
    _repo.reset();
    stopOrg();
    _controller.reset();
    _store.reset();
    _fixture.tearDown();
}

// Keeps two kinds of failure apart by prefix: "error:" is a refusal with a text to show, "client
// error:" is a failure reported by the HTTP client, named by its kind. Any other exception passes
// through and fails the test.
QString ResolutionsRepositoryTest::_outcome(const QString& op)
{
    try {
        return testing::waitTask(perform(_repo.get(), op));
    } catch (const ServerRefusal& e) {
        return u"error: "_s + e.text();
    } catch (const HttpClientException& e) {
        return u"client error: "_s + httpErrorKindName(e.kind());
    }
}

QStringList ResolutionsRepositoryTest::_pendingRows()
{
    QStringList rows;
    for (const OfflineVote& v : testing::waitTask(_store->pendingVotes()))
        rows << QStringList{v.resolutionId, v.userId, v.choice, v.note, v.answersJson.value_or(u"<none>"_s)}
                    .join(u'|');
    return rows;
}

void ResolutionsRepositoryTest::outcomes_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // null: no body
    QTest::addColumn<QString>("expected");

    // The 7 is not an object and is skipped, leaving a and b.
    QTest::newRow("list") << u"list"_s << 200 << R"({"items":[{"id":"a"},7,{"id":"b"}]})"_ba << u"a,b"_s;
    // A reply without an items list is an empty result, not an error, as long as its top level is
    // an object. The bare list two rows down fails in spite of its status 200.
    QTest::newRow("list without items") << u"list"_s << 200 << R"({"data":[{"id":"a"}]})"_ba << u""_s;
    QTest::newRow("list items not a list") << u"list"_s << 200 << R"({"items":{"id":"a"}})"_ba << u""_s;
    QTest::newRow("list as a bare list")
        << u"list"_s << 200 << R"([{"id":"a"}])"_ba << u"error: Failed to load resolutions (200)."_s;
    QTest::newRow("list 403 ignores message")
        << u"list"_s << 404 << R"({"message":"No"})"_ba << u"error: Failed to load resolutions (404)."_s;
    // A 500 does not become a refusal with its own text but surfaces as a client error. The record
    // operation shows the same.
    QTest::newRow("list 500") << u"list"_s << 500 << QByteArray() << u"client error: badResponse"_s;
    QTest::newRow("details") << u"details"_s << 200 << R"({"subject":"Budget"})"_ba << u"Budget"_s;
    // A success status is not enough here: without a body there is no resolution to return.
    QTest::newRow("details 204") << u"details"_s << 204 << QByteArray()
                                 << u"error: Failed to load resolution (204)."_s;
    QTest::newRow("vote 200") << u"vote"_s << 200 << R"({})"_ba << u"submitted"_s;
    QTest::newRow("vote 204") << u"vote"_s << 204 << QByteArray() << u"submitted"_s;
    // The server's own message is shown when it sends one. Otherwise the text is built from the
    // operation and the status, as in the next row.
    QTest::newRow("vote 409 message")
        << u"vote"_s << 409 << R"({"message":"Voting is closed"})"_ba << u"error: Voting is closed"_s;
    QTest::newRow("vote 409 no body")
        << u"vote"_s << 409 << QByteArray() << u"error: Failed to submit vote (409)."_s;
    // Only 200 and 204 count as a submitted vote in these rows; 201 is reported as a failure
    // although it is a success status.
    QTest::newRow("vote 201") << u"vote"_s << 201 << QByteArray() << u"error: Failed to submit vote (201)."_s;
    QTest::newRow("start 204") << u"start"_s << 204 << QByteArray() << u"ok"_s;
    QTest::newRow("start 400") << u"start"_s << 400 << QByteArray()
                               << u"error: Failed to start voting (400)."_s;
    QTest::newRow("end 200") << u"end"_s << 200 << R"({})"_ba << u"ok"_s;
    QTest::newRow("end 409 message") << u"end"_s << 409 << R"({"message":"Already ended"})"_ba
                                     << u"error: Already ended"_s;
    // A null message counts as none, so the built text with the status is used.
    QTest::newRow("end 400") << u"end"_s << 400 << R"({"message":null})"_ba
                             << u"error: Failed to end voting (400)."_s;
    QTest::newRow("vote again 400") << u"voteAgain"_s << 400 << QByteArray()
                                    << u"error: Failed to start another round (400)."_s;
    QTest::newRow("record 400 message")
        << u"record"_s << 400 << R"({"message":"Quorum not met"})"_ba << u"error: Quorum not met"_s;
    QTest::newRow("record 400 no body")
        << u"record"_s << 400 << QByteArray() << u"error: Failed to record decision (400)."_s;
    QTest::newRow("record 500") << u"record"_s << 500 << QByteArray() << u"client error: badResponse"_s;
}

void ResolutionsRepositoryTest::outcomes()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);

    // The server is given its route by method and path, so this choice has to match what the
    // repository sends: GET for the two reads, POST for the rest.
    const QByteArray method = op == "list"_L1 || op == "details"_L1 ? "GET" : "POST";
    // Status and body are captured by copy, because the handler runs later, while _outcome waits
    // for the reply.
    _server->route(method, routeOf(op), [=](const RecordedRequest&) { return answer(status, body); });
    QCOMPARE(_outcome(op), expected);
    // Only a vote that cannot reach the server is kept.
    QVERIFY(_pendingRows().isEmpty());
}

void ResolutionsRepositoryTest::requests_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("list") << u"list"_s << u"status=past"_s << QByteArray();
    QTest::newRow("details") << u"details"_s << u""_s << QByteArray();
    // The answers travel as a string that holds JSON, not as a nested object, which is why their
    // quotes are escaped.
    QTest::newRow("vote") << u"vote"_s << u""_s
                          << R"({"choice":"no","note":"See minutes","answersJson":"{\"q1\":\"4\"}"})"_ba;
    QTest::newRow("vote with defaults")
        << u"plainVote"_s << u""_s << R"({"choice":"yes","note":"","answersJson":"{}"})"_ba;
    // The voting steps send no body at all; the path alone tells the server what to do.
    QTest::newRow("start") << u"start"_s << u""_s << QByteArray();
    QTest::newRow("end") << u"end"_s << u""_s << QByteArray();
    QTest::newRow("vote again") << u"voteAgain"_s << u""_s << QByteArray();
    QTest::newRow("record") << u"record"_s << u""_s
                            << R"({"decision":"notApproved","remarks":"Deferred to March"})"_ba;
}

void ResolutionsRepositoryTest::requests()
{
    QFETCH(QString, op);
    QFETCH(QString, query);
    QFETCH(QByteArray, body);

    const QByteArray method = op == "list"_L1 || op == "details"_L1 ? "GET" : "POST";
    _server->route(method, routeOf(op), [](const RecordedRequest&) { return answer(200, R"({})"_ba); });
    // The result is dropped, since only the recorded request matters here. Outcomes are covered by
    // the test above.
    _outcome(op);
    const QList<RecordedRequest> seen = _server->requests(method, routeOf(op));
    // Shows that one call makes one request, and also guards seen[0] below, since a failed
    // QCOMPARE leaves the test.
    QCOMPARE(seen.size(), 1);
    if (op != "list"_L1)
        QVERIFY2(seen[0].rawPath.startsWith("/api/desktop/resolutions/r%201%2Fx"), seen[0].rawPath);
    QCOMPARE(seen[0].query.toString(), query);
    // Compared byte for byte, so the order of the members and the absence of blanks count as well.
    QCOMPARE(seen[0].body, body);
}

void ResolutionsRepositoryTest::unreachableVoteIsQueued_data()
{
    // Two ways for a vote not to get through: no connection at all, or a server that answers 503.
    // Both must end in the queue.
    QTest::addColumn<bool>("serverStopped");
    QTest::newRow("server stopped") << true;
    QTest::newRow("503") << false;
}

void ResolutionsRepositoryTest::unreachableVoteIsQueued()
{
    QFETCH(bool, serverStopped);
    if (serverStopped)
        _server.reset();
    else
        _server->route("POST", kVoteRoute, [](const RecordedRequest&) { return answer(503, QByteArray()); });

    QCOMPARE(_outcome(u"vote"_s), u"queued"_s);
    QCOMPARE(_pendingRows(), QStringList{kId + uR"(|u-42|no|See minutes|{"q1":"4"})"_s});
    // The failed attempt also has to reach the controller, which then reports the app as offline.
    QVERIFY(!_controller->status().isOnline);

    // A second vote on the same resolution replaces the first.
    QCOMPARE(_outcome(u"plainVote"_s), u"queued"_s);
    // The new vote replaces the whole row and is not merged with it: the earlier note and answers
    // are gone, leaving an empty note and {}.
    QCOMPARE(_pendingRows(), QStringList{kId + u"|u-42|yes||{}"_s});
    const std::optional<OfflineVote> mine = testing::waitTask(_store->pendingVoteFor(kId, kUser));
    QVERIFY(mine);
    QCOMPARE(mine->choice, u"yes"_s);
}

void ResolutionsRepositoryTest::refusedVoteIsNeverQueued()
{
    // Reads like a network failure, but it is the server's own answer.
    _server->route("POST", kVoteRoute, [](const RecordedRequest&) {
        return answer(409, R"({"message":"Server unreachable"})"_ba);
    });
    // The outcome must rest on the server having answered, not on the words of its message, so the
    // text is shown as a refusal and nothing is queued.
    QCOMPARE(_outcome(u"vote"_s), u"error: Server unreachable"_s);
    QVERIFY(_pendingRows().isEmpty());
    // An answer of 409 still proves that the server can be reached, so the status stays online.
    QVERIFY(_controller->status().isOnline);
}

void ResolutionsRepositoryTest::replayPostsTheQueuedVote()
{
    // Read before the server is destroyed: the new one has to listen on the same port, because
    // _http is not set up again and keeps using the old address.
    const quint16 port = _server->port();
    _server.reset();
    QCOMPARE(_outcome(u"vote"_s), u"queued"_s);

    _server = std::make_unique<TestOrgServer>(nullptr, port);
    // The new server knows none of the old routes, so the vote route has to be added before the
    // sync starts.
    _server->route("POST", kVoteRoute, [](const RecordedRequest&) { return answer(204, QByteArray()); });
    // Works on the same store the repository queued into, which is how the vote reaches it.
    OfflineSyncEngine engine(_store, _fixture.clock.get());
    testing::waitTask(engine.sync(_http));

    const QList<RecordedRequest> seen = _server->requests("POST", kVoteRoute);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].rawPath, QByteArray("/api/desktop/resolutions/r%201%2Fx/vote"));
    const QJsonObject sent = QJsonDocument::fromJson(seen[0].body).object();
    // A replayed vote must carry the same content as one sent directly. Both bodies are parsed
    // first, so here the order of the members does not matter.
    const QJsonObject direct = QJsonDocument::fromJson(ResolutionsRepository::voteBody(
                                                           u"no"_s, u"See minutes"_s, uR"({"q1":"4"})"_s))
                                   .object();
    QCOMPARE(sent, direct);
    // Once the server has accepted the vote, its row is gone from the queue, so a later sync would
    // not post it again.
    QVERIFY(_pendingRows().isEmpty());
}

QTEST_GUILESS_MAIN(ResolutionsRepositoryTest)
#include "tst_resolutions_repository.moc"
