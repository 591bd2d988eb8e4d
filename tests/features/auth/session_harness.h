#pragma once

#include "core/device/device_identity.h"
#include "core/network/http/cache_backend.h"
#include "core/network/http/http_cache_store.h"
#include "core/network/http/shared_http_client.h"
#include "core/network/signalr/deferred.h"
#include "core/offline/offline_controller.h"
#include "core/offline/offline_crypto.h"
#include "core/storage/secure_store.h"
#include "features/auth/auth_repository.h"
#include "keychain_secure_storage.h"
#include "org_server/test_org_server.h"
#include "support/fake_secure_store.h"
#include "support/task_wait.h"

#include <QTemporaryDir>
#include <QUuid>

namespace quorvel::testing {

// Every key the session, the saved biometric sign-in and the device identity use.
inline QStringList allSessionKeys()
{
    namespace k = quorvel::secure_keys;
    QStringList keys;
    for (const QLatin1String key :
         {k::kAccessToken, k::kUserId, k::kUserName, k::kFullName, k::kEmail, k::kGuestMeetingId,
          k::kRoomProfileId, k::kRoomName, k::kRoomCompanyName, k::kRoomCompanyLogo, k::kBiometricUser,
          k::kBiometricPassword, k::kDeviceFingerprint})
        keys << QString(key);
    return keys;
}

// A secure storage whose reads of some keys never answer: a keyring that hangs.
class HangingSecureStorage : public FakeSecureStorage {
public:
    QSet<QString> hangingKeys;

    // Reads still waiting: a test checks that a caller giving up ends them.
    int waiting = 0;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_return co_await readUnlessStopped(key, {});
    }

    // A hanging key answers only by being given up on.
    QCoro::Task<std::optional<QString>> readUnlessStopped(QString key, std::stop_token stop) override
    {
        if (!hangingKeys.contains(key))
            co_return co_await FakeSecureStorage::read(key);
        const Deferred<void> stopped;
        const std::stop_callback onStop(stop,
                                        [stopped] { stopped.reject(SecureStorageException("given up")); });
        ++waiting;
        try {
            co_await stopped;
        } catch (...) {
            --waiting;
            throw;
        }
        co_return std::nullopt;
    }
};

// The organisation's test server, the shared HTTP client with its whole chain, and a secure store:
// the real OS keyring (a service of its own per harness, emptied at the end) or an in-memory fake.
struct SessionHarness {
    enum class Keyring { real, fake };

    std::unique_ptr<TestOrgServer> server = std::make_unique<TestOrgServer>();
    std::shared_ptr<SecureStorage> storage;
    std::shared_ptr<FakeSecureStorage> fake; // set for Keyring::fake
    std::shared_ptr<SecureStore> store;
    std::shared_ptr<DeviceIdentity> identity;
    QTemporaryDir cacheFolder;
    // The cache's key in a store of its own, so the calls logged on the session's store stay the client's.
    FakeSecureStore cacheKeys;
    std::shared_ptr<HttpCacheStore> cache =
        std::make_shared<HttpCacheStore>(std::make_shared<CacheBackend>(cacheFolder.path() + "/api_cache"),
                                         std::make_shared<OfflineCrypto>(cacheKeys.store));
    OfflineController offline;
    int unauthorisedSignOuts = 0;
    Clock* clock = nullptr;

    explicit SessionHarness(Keyring keyring = Keyring::fake,
                            std::shared_ptr<FakeSecureStorage> fakeStorage = {})
    {
        if (keyring == Keyring::real) {
            storage = std::make_shared<KeychainSecureStorage>(
                QStringLiteral("quorvel-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        } else {
            fake = fakeStorage ? fakeStorage : std::make_shared<FakeSecureStorage>();
            storage = fake;
        }
        store = std::make_shared<SecureStore>(storage);
        identity = std::make_shared<DeviceIdentity>(
            store, DeviceNameSources{.computerName = [] { return QStringLiteral("BOARD-PC 7"); },
                                     .hostName = [] { return QStringLiteral("board-host"); }});
    }

    ~SessionHarness()
    {
        if (fake)
            return;
        for (const QString& key : allSessionKeys())
            waitTask(store->remove(key));
    }

    std::shared_ptr<HttpClient> client(QUrl baseUrl = {})
    {
        return makeSharedHttpClient({
            .baseUrl = baseUrl.isEmpty() ? server->baseUrl() : baseUrl,
            .secureStore = store,
            .deviceIdentity = identity,
            .cacheStore = cache,
            .selectedCompanyId = [] { return QString(); },
            .currentScreen = [] { return QString(); },
            .offlineController = [this] { return &offline; },
            .signOut = [this] { ++unauthorisedSignOuts; },
            .clock = clock,
        });
    }

    std::shared_ptr<AuthRepository> repository(QUrl baseUrl = {})
    {
        return std::make_shared<AuthRepository>(client(baseUrl), identity);
    }

    QString fingerprint() { return waitTask(identity->fingerprint()); }
    // What the keyring itself holds, past the store's copy in memory.
    std::optional<QString> stored(const QString& key) { return waitTask(storage->read(key)); }
    void put(const QString& key, const QString& value) { waitTask(store->write(key, value)); }
};

} // namespace quorvel::testing
