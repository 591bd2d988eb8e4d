// bench_sync_replay [N] [ROUNDS]: N queued note creations (default 400), each followed later in the queue
// by an edit of the same note under its device id, replayed by passes of the offline sync engine (a pass
// takes at most 1000 changes) against the test organisation server on loopback; against the same 2N
// requests sent one by one through a bare HttpClient that records each answer the way the store does: in
// a SQLite file of its own in write-ahead mode, each answer a commit that does not wait for the disk,
// a creation's new id swapped into its later changes in the same commit. Both sides take turns for
// ROUNDS rounds (default 5; which one goes first alternates), each round on a fresh queue. Prints the
// medians of both and the median of the rounds' ratios (goal: at most 1.5). The engine's extra time
// is the store's: reading and opening the sealed rows and sending them as queued.

#include "core/network/http/http_client.h"
#include "core/offline/local_database_factory.h"
#include "core/offline/offline_crypto.h"
#include "core/offline/offline_store.h"
#include "core/offline/offline_sync_engine.h"
#include "core/offline/sqlite_database.h"
#include "core/offline/sqlite_transaction.h"
#include "org_server/test_org_server.h"
#include "support/fake_secure_store.h"
#include "support/task_wait.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

const QString kNoteBody =
    QStringLiteral(R"({"documentArchiveId":"d-1","annotationType":"note",)"
                   R"("noteText":"Check the figures on page 4","allowWithoutJoin":true,"pageNo":4})");

// The bare side's record of answers: one row per request, as the queue has it.
class AnswerLog {
public:
    AnswerLog(const QString& path, int count) : _db(LocalDatabaseFactory::defaultFactory()->open(path))
    {
        _db.execute("PRAGMA journal_mode=WAL");
        _db.execute("PRAGMA synchronous=NORMAL");
        _db.execute("CREATE TABLE IF NOT EXISTS answers (id INTEGER PRIMARY KEY, entity_id TEXT, "
                    "status TEXT, completed_utc TEXT)");
        SqliteTransaction transaction(_db);
        _db.execute("DELETE FROM answers");
        for (int i = 0; i < 2 * count; ++i)
            _db.run("INSERT INTO answers (id, entity_id, status) VALUES (?, ?, 'pending')", qint64(i + 1),
                    QStringLiteral("c-%1").arg(i % count));
        transaction.commit();
    }

    // A creation answered: its later changes take the server's id, and it is completed, in one commit.
    void created(int index, const QString& deviceId, const QString& serverId)
    {
        SqliteTransaction transaction(_db);
        _db.run("UPDATE answers SET entity_id = ? WHERE entity_id = ? AND status <> 'completed'", serverId,
                deviceId);
        _complete(index);
        transaction.commit();
    }
    void completed(int index) { _complete(index); }

private:
    void _complete(int index)
    {
        _db.run("UPDATE answers SET status = 'completed', completed_utc = ? WHERE id = ?",
                QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), qint64(index + 1));
    }

    SqliteDatabase _db;
};

QCoro::Task<> bare(std::shared_ptr<HttpClient> client, AnswerLog* log, int count)
{
    const QJsonObject body{{QStringLiteral("noteText"), QStringLiteral("Check the figures on page 4")}};
    QStringList ids;
    for (int i = 0; i < count; ++i) {
        const HttpResponse created =
            co_await client->post(QStringLiteral("/api/live-workspace/m-1/my-notes"), body);
        const QString id = created.data.toObject()
                               .value(QStringLiteral("data"))
                               .toObject()
                               .value(QStringLiteral("noteId"))
                               .toString();
        if (id.isEmpty())
            throw std::runtime_error("no id from the server");
        log->created(i, QStringLiteral("c-%1").arg(i), id);
        ids.append(id);
    }
    for (int i = 0; i < count; ++i) {
        co_await client->put(QStringLiteral("/api/live-workspace/m-1/my-notes/") + ids.at(i), body);
        log->completed(count + i);
    }
}

// Every change of the queue replayed, in as many passes as it takes; false when one went wrong.
bool replay(OfflineSyncEngine& engine, const std::shared_ptr<HttpClient>& client, int changes)
{
    int sent = 0;
    int failed = 0;
    while (sent < changes) {
        const SyncOutcome outcome = waitTask(engine.sync(client), std::chrono::minutes(10));
        sent += outcome.sent;
        failed += outcome.failed;
        if (outcome.sent == 0 || !outcome.reached)
            break;
    }
    if (sent != changes || failed != 0)
        std::fprintf(stderr, "the passes sent %d requests, %d failed\n", sent, failed);
    return sent == changes && failed == 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 400;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    LocalDatabaseFactory::setDefault(std::make_shared<SqliteDatabaseFactory>());

    TestOrgServer server;
    int next = 0;
    server.route("POST", QStringLiteral("/api/live-workspace/{m}/my-notes"), [&next](const RecordedRequest&) {
        return TestResponse::json(
            QJsonObject{{QStringLiteral("data"),
                         QJsonObject{{QStringLiteral("noteId"), QStringLiteral("n-%1").arg(++next)}}}});
    });
    server.route("PUT", QStringLiteral("/api/live-workspace/{m}/my-notes/{id}"), [](const RecordedRequest&) {
        return TestResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    });

    QTemporaryDir folder;
    FakeSecureStore keys;
    auto store = std::make_shared<OfflineStore>(std::make_shared<OfflineCrypto>(keys.store), folder.path());
    HttpClientOptions options;
    options.baseUrl = server.baseUrl();
    auto client = HttpClient::create(options);
    OfflineSyncEngine engine(store);
    // One request first, so neither side pays for the connection.
    waitTask(client->get(QStringLiteral("/warm-up")));

    std::vector<double> engineMs;
    std::vector<double> bareMs;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        // A fresh queue (and a fresh record for the bare side), made before either side is timed.
        for (int i = 0; i < count; ++i)
            waitTask(store->enqueueChange(OfflineChangeType::noteAdd, QStringLiteral("c-%1").arg(i),
                                          QStringLiteral("c-%1").arg(i), QStringLiteral("m-1"), kNoteBody));
        for (int i = 0; i < count; ++i)
            waitTask(store->enqueueChange(OfflineChangeType::noteUpdate, QStringLiteral("c-%1").arg(i),
                                          QString(), QStringLiteral("m-1"), kNoteBody));
        AnswerLog log(folder.filePath(QStringLiteral("bare.db")), count);

        double engineRound = 0;
        double bareRound = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool engineTurn = (turn == 0) == (round % 2 == 0);
            QElapsedTimer timer;
            timer.start();
            if (engineTurn) {
                if (!replay(engine, client, 2 * count))
                    return 1;
                engineRound = double(timer.nsecsElapsed()) / 1e6;
            } else {
                waitTask(bare(client, &log, count), std::chrono::minutes(10));
                bareRound = double(timer.nsecsElapsed()) / 1e6;
            }
        }
        engineMs.push_back(engineRound);
        bareMs.push_back(bareRound);
        ratios.push_back(engineRound / bareRound);
        std::printf("round %d: sync passes %.1f ms, bare client %.1f ms\n", round + 1, engineRound,
                    bareRound);
        std::fflush(stdout);
    }

    std::printf("requests %d a round, %d rounds\n", 2 * count, rounds);
    std::printf("sync passes %.1f ms, bare client with its records %.1f ms (medians)\n", median(engineMs),
                median(bareMs));
    std::printf("ratio %.2f (median of the rounds; goal: at most 1.5)\n", median(ratios));
    return 0;
}
