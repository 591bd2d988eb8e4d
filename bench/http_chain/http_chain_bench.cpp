// bench_http_chain [N] [chain|bare]: N GETs (default 2000) of a 20 kB JSON object from the test organisation
// server on loopback, one after the other, through the shared client with its whole chain and through a bare
// QNetworkAccessManager, in the same run. The chain reads its token and device entries from the real
// keyring, as the application does (run it with `scripts/bench http_chain`, which gives it a private
// session bus with an unlocked keyring when there is none). Prints both times, their ratio (goal: at
// most 1.3) and the process's peak memory, and on an information line what keeping one answer in the GET
// cache costs (sealed and written; the chain itself mostly meets answers the cache already holds).
//
// The two take turns in ten rounds of N/10 GETs each (which one goes first alternates), and the ratio
// is the median of the rounds' ratios: a burst of load on the machine then spoils one round of both
// rather than the whole run of one of them.
//
// Given "chain" or "bare", only that side runs its N GETs, once, and nothing is printed but their time:
// for counting what one side costs per request under a profiler (`perf stat -e instructions` or
// valgrind's callgrind), with two values of N so that the start-up cancels out.

#include "core/device/device_identity.h"
#include "core/network/http/cache_backend.h"
#include "core/network/http/http_cache_store.h"
#include "core/network/http/http_client.h"
#include "core/network/http/shared_http_client.h"
#include "core/offline/offline_controller.h"
#include "core/offline/offline_crypto.h"
#include "core/storage/secure_store_keys.h"
#include "keychain_secure_storage.h"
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
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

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

// Microseconds per answer that the cache seals and writes: every save has a key of its own.
double cacheSaveMicroseconds(const QByteArray& body, int count)
{
    QTemporaryDir folder;
    FakeSecureStore keys;
    HttpCacheStore store(std::make_shared<CacheBackend>(folder.path()),
                         std::make_shared<OfflineCrypto>(keys.store));
    waitTask(store.saveJsonText(QStringLiteral("GET /api/warm-up?"), body)); // the key is made here
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        waitTask(store.saveJsonText(QStringLiteral("GET /api/bench?page=%1").arg(i), body));
    return double(timer.nsecsElapsed()) / 1e3 / count;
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

    // Entries of their own in the keyring, removed at the end, so the user's sign-in is never touched.
    const QString service = QStringLiteral("Quorvel benchmark %1").arg(QCoreApplication::applicationPid());
    auto keyring = std::make_shared<KeychainSecureStorage>(service);
    auto secureStore = std::make_shared<SecureStore>(keyring);
    try {
        waitTask(secureStore->write(QStringLiteral("access_token"), QStringLiteral("bench-token")));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "The keyring cannot be used (%s); run this through scripts/bench.\n", e.what());
        return 1;
    }
    const auto removeEntries = [&] {
        waitTask(secureStore->clearSession());
        waitTask(keyring->remove(QString(secure_keys::kDeviceFingerprint)));
    };
    FakeSecureStore cacheKeys;
    QTemporaryDir folder;
    OfflineController offline;
    auto client = makeSharedHttpClient({
        .baseUrl = server.baseUrl(),
        .secureStore = secureStore,
        .deviceIdentity = std::make_shared<DeviceIdentity>(secureStore),
        .cacheStore = std::make_shared<HttpCacheStore>(std::make_shared<CacheBackend>(folder.path()),
                                                       std::make_shared<OfflineCrypto>(cacheKeys.store)),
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

    const QString onlySide = argc > 2 ? QString::fromLatin1(argv[2]) : QString();
    if (!onlySide.isEmpty()) {
        QElapsedTimer timer;
        timer.start();
        if (onlySide == QLatin1String("chain"))
            waitTask(throughChain(client, count), std::chrono::minutes(30));
        else
            waitTask(bare(&manager, server.url(QStringLiteral("/api/bench")), count),
                     std::chrono::minutes(30));
        std::printf("%s: %d GETs in %.0f ms\n", argv[2], count, double(timer.nsecsElapsed()) / 1e6);
        removeEntries();
        return 0;
    }

    constexpr int kRounds = 10;
    const int perRound = std::max(1, count / kRounds);
    const QUrl benchUrl = server.url(QStringLiteral("/api/bench"));
    const auto timeBare = [&] {
        QElapsedTimer timer;
        timer.start();
        waitTask(bare(&manager, benchUrl, perRound), std::chrono::minutes(10));
        return double(timer.nsecsElapsed()) / 1e6;
    };
    const auto timeChain = [&] {
        QElapsedTimer timer;
        timer.start();
        waitTask(throughChain(client, perRound), std::chrono::minutes(10));
        return double(timer.nsecsElapsed()) / 1e6;
    };
    double bareMs = 0;
    double chainMs = 0;
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
        double bareRound = 0;
        double chainRound = 0;
        if (round % 2 == 0) {
            bareRound = timeBare();
            chainRound = timeChain();
        } else {
            chainRound = timeChain();
            bareRound = timeBare();
        }
        bareMs += bareRound;
        chainMs += chainRound;
        ratios.push_back(bareRound > 0 ? chainRound / bareRound : 0.0);
    }
    std::sort(ratios.begin(), ratios.end());
    const double ratio = (ratios[kRounds / 2 - 1] + ratios[kRounds / 2]) / 2;

    std::printf("GETs:            %d of %lld bytes, in %d rounds\n", perRound * kRounds,
                static_cast<long long>(body.size()), kRounds);
    std::printf("bare client:     %.0f ms\n", bareMs);
    std::printf("full chain:      %.0f ms\n", chainMs);
    std::printf("ratio:           %.2f (median of the rounds; goal <= 1.30)\n", ratio);
    std::printf("cache save:      %.0f us per answer, sealed and written (information)\n",
                cacheSaveMicroseconds(body, 500));
    std::printf("peak memory:     %ld kB\n", peakKilobytes());
    removeEntries();
    return 0;
}
