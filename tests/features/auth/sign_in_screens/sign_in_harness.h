#pragma once

#include "core/config/api_base_url_provider.h"
#include "core/config/shared_preferences_provider.h"
#include "core/device/device_identity.h"
#include "core/device/device_identity_provider.h"
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/network/http/cache_backend.h"
#include "core/network/http/http_cache_store.h"
#include "core/network/http/http_cache_store_provider.h"
#include "core/offline/local_database_factory.h"
#include "core/offline/offline_crypto.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_scope.h"
#include "core/storage/secure_store.h"
#include "core/storage/secure_store_provider.h"
#include "core/theme/app_theme.h"
#include "core/util/clock.h"
#include "features/auth/auth_providers.h"
#include "features/organisation/organisation_providers.h"
#include "org_server/test_org_server.h"
#include "router/app_router.h"
#include "router/route_paths.h"
#include "router/router_view.h"
#include "session/session_clock_provider.h"
#include "session/settings_providers.h"
#include "support/fake_secure_store.h"

#include <QApplication>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

namespace quorvel::testing {

// A biometric prompt whose answers a test sets.
class FakeBiometricService : public BiometricService {
public:
    bool supported = false;
    QList<BiometricKind> kinds;
    bool verifies = true;
    QStringList reasons;

    QCoro::Task<bool> isSupported() override { co_return supported; }
    QCoro::Task<QList<BiometricKind>> availableMethods() override { co_return kinds; }
    QCoro::Task<bool> authenticate(QString reason) override
    {
        reasons << reason;
        co_return verifies;
    }
};

// An in-memory keyring that can refuse to store some keys while still reading them (a keyring that
// went read-only).
class RefusingSecureStorage : public FakeSecureStorage {
public:
    QSet<QString> refusedWrites;

    QCoro::Task<> write(QString key, QString value) override
    {
        if (refusedWrites.contains(key))
            throw SecureStorageException("The credential store refused to store " + key.toStdString());
        co_await FakeSecureStorage::write(key, value);
    }
};

// The demo's people, as the test organisation server knows them here.
inline const QString kUser = QStringLiteral("sofia.lindqvist@northwind.example");
inline const QString kPassword = QStringLiteral("Demo!2026");
inline const QString kToken = QStringLiteral("token-sofia");

inline QJsonObject sofia()
{
    return {{QStringLiteral("id"), QStringLiteral("c3e85f10")},
            {QStringLiteral("userName"), kUser},
            {QStringLiteral("fullName"), QStringLiteral("Sofia Lindqvist")},
            {QStringLiteral("email"), kUser}};
}

struct SignInHarness;

struct SignInOptions {
    bool orgAllowsBiometric = false;
    std::optional<QString> apiBaseUrl; // the test server when not given
    // Runs before the screens are made: keyring, preferences, the biometric prompt.
    std::function<void(SignInHarness&)> before;

    // The application in Arabic or English from its start, as a screenshot's row asks.
    static SignInOptions inLanguage(bool arabic);
};

// The application's navigator and router in a window, over the test organisation server as the current
// server address, an in-memory keyring, a preference file and a manual clock for the session's waits.
struct SignInHarness {
    using Options = SignInOptions;

    TestOrgServer server;
    QTemporaryDir folder;
    std::shared_ptr<PreferenceStore> preferences =
        std::make_shared<PreferenceStore>(folder.filePath(QStringLiteral("preferences.ini")));
    std::shared_ptr<RefusingSecureStorage> keyring = std::make_shared<RefusingSecureStorage>();
    std::shared_ptr<SecureStore> store = std::make_shared<SecureStore>(keyring);
    // The GET cache's key in a store of its own.
    FakeSecureStore cacheKeys;
    std::shared_ptr<FakeBiometricService> biometrics = std::make_shared<FakeBiometricService>();
    ManualClock clock;
    std::unique_ptr<ProviderScope> scope;
    std::unique_ptr<QWidget> window;
    RouterView* view = nullptr;

    SignInHarness() { start({}); }
    explicit SignInHarness(Options options) { start(std::move(options)); }

    void start(Options options)
    {
        if (!LocalDatabaseFactory::defaultFactory())
            LocalDatabaseFactory::setDefault(std::make_shared<SqliteDatabaseFactory>());
        preferences->setString(QString::fromLatin1(kApiBaseUrlKey),
                               options.apiBaseUrl.value_or(server.baseUrl().toString()));
        if (options.before)
            options.before(*this);
        auto identity = std::make_shared<DeviceIdentity>(
            store, DeviceNameSources{.computerName = [] { return QStringLiteral("BOARD-PC 7"); },
                                     .hostName = [] { return QStringLiteral("board-host"); }});
        auto cache = std::make_shared<HttpCacheStore>(
            std::make_shared<CacheBackend>(folder.filePath(QStringLiteral("api_cache"))),
            std::make_shared<OfflineCrypto>(cacheKeys.store));
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            sharedPreferencesProvider.overrideWithValue(preferences),
            secureStoreProvider.overrideWithValue(store),
            deviceIdentityProvider.overrideWithValue(identity),
            httpCacheStoreProvider.overrideWithValue(cache),
            sessionClockProvider.overrideWithValue(static_cast<Clock*>(&clock)),
            organizationsClockProvider.overrideWithValue(static_cast<Clock*>(&clock)),
            biometricServiceProvider.overrideWithValue(std::shared_ptr<BiometricService>(biometrics)),
            orgAllowsBiometricProvider.overrideWithValue(options.orgAllowsBiometric),
        });
        std::shared_ptr<AppRouter> router = scope->read(routerProvider);
        router->go(QString(route_paths::home));
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        view = new RouterView(*scope, router);
        column->addWidget(view);
        window->resize(480, 900);
        window->show();
        QTRY_COMPARE(router->location(), QString(route_paths::login));
        // The navigator shows the sign-in page once it has followed the router.
        QTRY_VERIFY(view->routePage() && view->routePage()->objectName() == QStringLiteral("loginScreen"));
        // Pages replaced while the start-up settled are deleted later: let that happen first.
        QTest::qWait(50);
        QTRY_VERIFY(view->routePage() && view->routePage()->objectName() == QStringLiteral("loginScreen"));
    }

    ~SignInHarness()
    {
        window.reset();
        scope.reset();
    }

    AppRouter& router() { return *scope->read(routerProvider); }
    QString location() { return router().location(); }

    // Answers the sign-in of the demo user with the password, a refusal otherwise.
    void acceptSofia()
    {
        server.route("POST", QStringLiteral("/api/account/login"), [](const RecordedRequest& r) {
            const QJsonObject body = r.json().toObject();
            if (body.value(QStringLiteral("userName")).toString() == kUser &&
                body.value(QStringLiteral("password")).toString() == kPassword)
                return TestResponse::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("Success")},
                                                      {QStringLiteral("accessToken"), kToken},
                                                      {QStringLiteral("user"), sofia()}});
            return TestResponse::json(
                QJsonObject{
                    {QStringLiteral("message"), QStringLiteral("The user name or password is incorrect.")}},
                401);
        });
    }

    // What the keyring holds under `key`; a null text when nothing.
    QString stored(const QString& key) const { return keyring->values.value(key); }

    // The dialog of type T shown over the window, once it is there.
    template <class T> T* dialog()
    {
        T* found = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<T*>(w); d && d->isVisible())
                    found = d;
            }
            return found != nullptr;
        });
        return shown ? found : nullptr;
    }
};

inline SignInOptions SignInOptions::inLanguage(bool arabic)
{
    return {.orgAllowsBiometric = false, .apiBaseUrl = {}, .before = [arabic](SignInHarness& harness) {
                harness.preferences->setString(QString::fromLatin1(kAppLanguageKey),
                                               arabic ? QStringLiteral("ar") : QStringLiteral("en"));
            }};
}

} // namespace quorvel::testing
