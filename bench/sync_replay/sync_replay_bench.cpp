// bench_sync_replay [N]: N queued note creations (default 1000), each followed later in the queue by an
// edit of the same note under its device id, replayed by passes of the offline sync engine (a pass takes
// at most 1000 changes) against the test organisation server on loopback; then the same 2N requests sent
// one by one through a bare HttpClient in the same run. Prints both times and their ratio (goal: at most
// 1.5). The engine's extra time is the store's: reading and opening the sealed rows, swapping ids and
// recording each result.

#include "core/network/http/http_client.h"
#include "core/offline/local_database_factory.h"
#include "core/offline/offline_crypto.h"
#include "core/offline/offline_store.h"
#include "core/offline/offline_sync_engine.h"
#include "org_server/test_org_server.h"
#include "support/fake_secure_store.h"
#include "support/task_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

const QString kNoteBody =
    QStringLiteral(R"({"documentArchiveId":"d-1","annotationType":"note",)"
                   R"("noteText":"Check the figures on page 4","allowWithoutJoin":true,"pageNo":4})");

QCoro::Task<> bare(std::shared_ptr<HttpClient> client, int count)
{
    const QJsonObject body{{QStringLiteral("noteText"), QStringLiteral("Check the figures on page 4")}};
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
        co_await client->put(QStringLiteral("/api/live-workspace/m-1/my-notes/") + id, body);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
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
    for (int i = 0; i < count; ++i)
        waitTask(store->enqueueChange(OfflineChangeType::noteAdd, QStringLiteral("c-%1").arg(i),
                                      QStringLiteral("c-%1").arg(i), QStringLiteral("m-1"), kNoteBody));
    for (int i = 0; i < count; ++i)
        waitTask(store->enqueueChange(OfflineChangeType::noteUpdate, QStringLiteral("c-%1").arg(i), QString(),
                                      QStringLiteral("m-1"), kNoteBody));

    HttpClientOptions options;
    options.baseUrl = server.baseUrl();
    auto client = HttpClient::create(options);
    OfflineSyncEngine engine(store);
    // One request first on each side, so neither pays for the connection.
    waitTask(client->get(QStringLiteral("/warm-up")));

    QElapsedTimer timer;
    timer.start();
    // A pass takes at most OfflineStore::kDrainLimit changes: as many passes as the queue needs.
    int sent = 0;
    int failed = 0;
    int passes = 0;
    while (sent < 2 * count) {
        const SyncOutcome outcome = waitTask(engine.sync(client), std::chrono::minutes(10));
        ++passes;
        sent += outcome.sent;
        failed += outcome.failed;
        if (outcome.sent == 0 || !outcome.reached)
            break;
    }
    const double engineMs = double(timer.nsecsElapsed()) / 1e6;
    if (sent != 2 * count || failed != 0) {
        std::fprintf(stderr, "the passes sent %d requests, %d failed\n", sent, failed);
        return 1;
    }

    timer.restart();
    waitTask(bare(client, count), std::chrono::minutes(10));
    const double bareMs = double(timer.nsecsElapsed()) / 1e6;

    std::printf("passes %d\n", passes);
    std::printf("requests %d\nsync pass %.1f ms\nbare client %.1f ms\nratio %.2f (goal: at most 1.5)\n",
                2 * count, engineMs, bareMs, engineMs / bareMs);
    return 0;
}
