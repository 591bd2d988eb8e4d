#pragma once

#include "core/device/device_identity.h"
#include "core/network/http/cache_backend.h"
#include "core/network/http/http_cache_store.h"
#include "core/network/http/http_client.h"
#include "core/network/http/shared_http_client.h"
#include "core/offline/offline_controller.h"
#include "core/offline/offline_crypto.h"
#include "org_server/test_org_server.h"
#include "support/fake_secure_store.h"
#include "support/task_wait.h"

#include <QTemporaryDir>

namespace quorvel::testing {

// The shared client with its whole chain against the test organisation server, over an in-memory
// secure store, a cache folder of its own and a real offline controller.
struct HttpHarness {
    static constexpr const char* kToken = "tok-5f1e9c2a7b";

    std::unique_ptr<TestOrgServer> server = std::make_unique<TestOrgServer>();
    FakeSecureStore secure;
    std::shared_ptr<DeviceIdentity> identity = std::make_shared<DeviceIdentity>(
        secure.store, DeviceNameSources{.computerName = [] { return QStringLiteral("BOARD-PC 7"); },
                                        .hostName = [] { return QStringLiteral("board-host"); }});
    QTemporaryDir cacheFolder;
    // The cache's key in a store of its own, so the calls logged on the session's store stay the client's.
    FakeSecureStore cacheKeys;
    std::shared_ptr<HttpCacheStore> cache =
        std::make_shared<HttpCacheStore>(std::make_shared<CacheBackend>(cacheFolder.path() + "/api_cache"),
                                         std::make_shared<OfflineCrypto>(cacheKeys.store));
    OfflineController offline;
    int signOuts = 0;
    QString company;
    QString screen;
    Clock* clock = nullptr;

    HttpHarness()
    {
        secure.storage->values.insert(QStringLiteral("access_token"), QString::fromLatin1(kToken));
        secure.storage->values.insert(QStringLiteral("user_id"), QStringLiteral("u-17"));
        secure.storage->values.insert(QStringLiteral("user_name"), QStringLiteral("sara"));
        secure.storage->values.insert(QStringLiteral("full_name"), QStringLiteral("Sara Al-Mansoori"));
        secure.storage->values.insert(QStringLiteral("email"), QStringLiteral("sara@northwind.example"));
    }

    // A client may still finish a request after the test let go of the harness: what it asks the
    // harness then finds nothing instead of a freed harness.
    std::shared_ptr<HttpClient> client(QUrl baseUrl = {})
    {
        const std::weak_ptr<bool> alive = _alive;
        return makeSharedHttpClient({
            .baseUrl = baseUrl.isEmpty() ? server->baseUrl() : baseUrl,
            .secureStore = secure.store,
            .deviceIdentity = identity,
            .cacheStore = cache,
            .selectedCompanyId = [this, alive] { return alive.expired() ? QString() : company; },
            .currentScreen = [this, alive] { return alive.expired() ? QString() : screen; },
            .offlineController = [this, alive] { return alive.expired() ? nullptr : &offline; },
            .signOut =
                [this, alive] {
                    if (!alive.expired())
                        ++signOuts;
                },
            .clock = clock,
        });
    }

private:
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel::testing
