/*
 * Builds a signed-in set of application providers around a local test server. MemberScope first
 * prepares what the providers rely on (the server address in the environment, one token known to
 * both server and keyring, files in a temporary folder) and creates the ProviderScope last. The
 * session comes from FixedSession, which hands out the state the test chose. The destructor takes
 * things down in the opposite direction, scope first.
 */
#pragma once

#include "core/config/api_base_url_provider.h"
#include "core/config/shared_preferences_provider.h"
#include "core/device/device_identity.h"
#include "core/device/device_identity_provider.h"
#include "core/network/http/cache_backend.h"
#include "core/network/http/http_cache_store.h"
#include "core/network/http/http_cache_store_provider.h"
#include "core/offline/offline_crypto.h"
#include "core/platform/preference_store.h"
#include "core/state/providers.h"
#include "core/storage/secure_store.h"
#include "core/storage/secure_store_provider.h"
#include "features/auth/auth_providers.h"
#include "org_server/test_org_server.h"
#include "support/fake_secure_store.h"
#include "support/task_wait.h"

#include <QTemporaryDir>

namespace quorvel::testing {

// A session that starts as the test says, without a keyring restore; signing out clears the fake
// keyring and ends it as the real controller does.
class FixedSession : public AuthController {
public:
    FixedSession(AuthState session, AuthServices services)
        : AuthController(std::move(services))
        , _session(std::move(session))
    {
    }
    // Gives the value at once, with no loading state, so a reader finds the session on the first
    // read.
    AsyncValue<AuthState> build() override { return AsyncValue<AuthState>::data(_session); }

private:
    AuthState _session;
};

inline AuthState memberSession(const QString& fullName, const QString& userName = QStringLiteral("amira"),
                               const QString& email = QStringLiteral("amira@northwind.example"))
{
    AuthState s;
    s.status = AuthStatus::authenticated;
    s.user = UserSummary{QStringLiteral("u-1"), userName, fullName, email};
    return s;
}

// The application's providers against a test organisation server, signed in as `session` with the
// bearer token "member-token": the real shared HTTP client (headers, status rules, cache), the real
// selection and settings providers, a fake keyring and a private preference file.
struct MemberScope {
    static constexpr const char* kToken = "member-token";

    TestOrgServer server;
    QTemporaryDir folder;
    std::shared_ptr<FakeSecureStorage> storage = std::make_shared<FakeSecureStorage>();
    std::shared_ptr<SecureStore> store = std::make_shared<SecureStore>(storage);
    std::unique_ptr<ProviderScope> scope;

    explicit MemberScope(AuthState session, std::vector<ProviderOverride> more = {})
    {
        // The variable belongs to the whole process, so only one MemberScope should live at a
        // time: the first to be destroyed removes the address for the other as well. It is set
        // before the scope exists, so no provider of this scope can look for it too early.
        qputenv(kDefaultServerVariable, server.baseUrl().toString().toUtf8());
        server.acceptToken(QString::fromLatin1(kToken));
        // Waits for the write to finish, so the token is in the keyring before any provider can
        // ask for it. It has to be the token the server was just told to accept.
        waitTask(store->writeToken(QString::fromLatin1(kToken)));
        auto preferences = std::make_shared<PreferenceStore>(folder.filePath(QStringLiteral("prefs.ini")));
        auto identity = std::make_shared<DeviceIdentity>(
            store, DeviceNameSources{.computerName = [] { return QStringLiteral("BOARD-PC 7"); },
                                     .hostName = [] { return QStringLiteral("board-host"); }});
        auto cache = std::make_shared<HttpCacheStore>(
            std::make_shared<CacheBackend>(folder.filePath(QStringLiteral("api_cache"))),
            std::make_shared<OfflineCrypto>(store));
        // A shared pointer of its own lets the callbacks below hold the store without capturing
        // the MemberScope.
        std::shared_ptr<SecureStore> keyring = store;
        std::vector<ProviderOverride> overrides{
            sharedPreferencesProvider.overrideWithValue(preferences),
            secureStoreProvider.overrideWithValue(store),
            deviceIdentityProvider.overrideWithValue(identity),
            httpCacheStoreProvider.overrideWithValue(cache),
            authControllerProvider.overrideWith([session, keyring](Ref&) {
                // The controller gets the same fake keyring the token was written to. The
                // repository is null and the clearing callbacks do nothing, so the cache files in
                // the folder are not removed through them.
                return std::make_unique<FixedSession>(
                    session, AuthServices{
                                 .secureStore = [keyring] { return keyring; },
                                 .repository = [] { return std::shared_ptr<AuthRepository>(); },
                                 .clearHttpCache = []() -> QCoro::Task<> { co_return; },
                                 .clearDownloads = []() -> QCoro::Task<> { co_return; },
                                 .deleteOfflineDataOnSignOut = [] { return false; },
                                 .wipeOfflineData = []() -> QCoro::Task<> { co_return; },
                                 .clock = nullptr,
                             });
            }),
        };
        // The test's own overrides come after the standard ones.
        for (ProviderOverride& o : more)
            overrides.push_back(std::move(o));
        scope = std::make_unique<ProviderScope>(std::move(overrides));
    }

    ~MemberScope()
    {
        // The scope goes while the server, the folder and the variable still exist, since its
        // providers were built on them.
        scope.reset();
        qunsetenv(kDefaultServerVariable);
    }

    bool signedIn() const { return scope->read(authControllerProvider).value().isAuthenticated(); }
};

} // namespace quorvel::testing
