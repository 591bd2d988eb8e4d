// bench_http_chain [N]: N GETs (default 2000) of a 20 kB JSON object from the test organisation server on
// loopback, one after the other, through the shared client with its whole chain and through a bare
// QNetworkAccessManager, in the same run. Prints both times, their ratio (goal: at most 1.3) and the
// process's peak memory.

#include "core/device/device_identity.h"
#include "core/network/http/cache_backend.h"
#include "core/network/http/http_cache_store.h"
#include "core/network/http/shared_http_client.h"
#include "core/offline/offline_controller.h"
#include "org_server/test_org_server.h"
#include "support/fake_secure_store.h"
#include "support/task_wait.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

QJsonObject payload()
{
    QJsonObject object;
    for (int i = 0; object.size() < 200; ++i)
        object.insert(QStringLiteral("field_%1").arg(i, 3, 10, QLatin1Char('0')),
                      QString(80, QLatin1Char('x')));
    return object; // about 20 kB as JSON text
}

QCoro::Task<> throughChain(std::shared_ptr<HttpClient> client, int count)
{
    for (int i = 0; i < count; ++i) {
        const HttpResponse r = co_await client->get(QStringLiteral("/api/bench"));
        if (r.status != 200 || !r.data.isObject())
            throw std::runtime_error("unexpected answer through the chain");
    }
}

QCoro::Task<> bare(QNetworkAccessManager* manager, QUrl url, int count)
{
    for (int i = 0; i < count; ++i) {
        QNetworkRequest request(url);
        request.setRawHeader("Accept", "application/json");
        std::unique_ptr<QNetworkReply> reply(manager->get(request));
        co_await reply.get();
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
        if (!doc.isObject())
            throw std::runtime_error("unexpected answer from the bare client");
    }
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;

    TestOrgServer server;
    const QByteArray body = QJsonDocument(payload()).toJson(QJsonDocument::Compact);
    server.route("GET", "/api/bench", [&body](const RecordedRequest&) {
        return TestResponse{200, "application/json", {}, body};
    });

    FakeSecureStore secure;
    secure.storage->values.insert(QStringLiteral("access_token"), QStringLiteral("bench-token"));
    QTemporaryDir folder;
    OfflineController offline;
    auto client = makeSharedHttpClient({
        .baseUrl = server.baseUrl(),
        .secureStore = secure.store,
        .deviceIdentity = std::make_shared<DeviceIdentity>(secure.store),
        .cacheStore = std::make_shared<HttpCacheStore>(std::make_shared<CacheBackend>(folder.path())),
        .selectedCompanyId = [] { return QStringLiteral("c-1"); },
        .currentScreen = [] { return QStringLiteral("BenchScreen"); },
        .offlineController = [&offline] { return &offline; },
        .signOut = [] {},
        .clock = nullptr,
    });
    QNetworkAccessManager manager;

    // One warm-up request each, so both start with an open connection.
    waitTask(throughChain(client, 1));
    waitTask(bare(&manager, server.url(QStringLiteral("/api/bench")), 1));

    QElapsedTimer timer;
    timer.start();
    waitTask(bare(&manager, server.url(QStringLiteral("/api/bench")), count), std::chrono::minutes(10));
    const qint64 bareMs = timer.restart();
    waitTask(throughChain(client, count), std::chrono::minutes(10));
    const qint64 chainMs = timer.elapsed();

    std::printf("GETs:            %d of %lld bytes\n", count, static_cast<long long>(body.size()));
    std::printf("bare client:     %lld ms\n", static_cast<long long>(bareMs));
    std::printf("full chain:      %lld ms\n", static_cast<long long>(chainMs));
    std::printf("ratio:           %.2f (goal <= 1.30)\n",
                bareMs > 0 ? double(chainMs) / double(bareMs) : 0.0);
    std::printf("peak memory:     %ld kB\n", peakKilobytes());
    return 0;
}
