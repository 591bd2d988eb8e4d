#pragma once

#include "features/auth/session_harness.h"

#include "core/device/device_identity_provider.h"
#include "core/network/http/http_cache_store_provider.h"
#include "core/offline/local_database_factory.h"
#include "core/state/providers.h"
#include "core/storage/secure_store_provider.h"
#include "features/auth/auth_providers.h"
#include "session/dio_provider.h"

#include <QEventLoop>
#include <QTimer>

namespace quorvel::testing {

// The organisation the test has selected; switching it makes a new shared client.
inline const StateProvider<QUrl> selectedOrganisationProvider([](Ref&) { return QUrl(); });

// The application's providers over a harness: its secure store, device identity and GET cache, and a
// shared client of the selected organisation with the harness's whole chain. Everything else (the
// session controller, settings, device security, the hub client) is the application's own wiring.
struct AppSession {
    SessionHarness& h;
    ProviderContainer container;

    explicit AppSession(SessionHarness& harness, std::vector<ProviderOverride> more = {})
        : h(harness)
        , container(overrides(harness, std::move(more)))
    {
        // As start-up does once it knows SQLite loads: the offline store opens its database through it.
        if (!LocalDatabaseFactory::defaultFactory())
            LocalDatabaseFactory::setDefault(std::make_shared<SqliteDatabaseFactory>());
    }

    static std::vector<ProviderOverride> overrides(SessionHarness& h, std::vector<ProviderOverride> more)
    {
        std::vector<ProviderOverride> all{
            secureStoreProvider.overrideWithValue(h.store),
            deviceIdentityProvider.overrideWithValue(h.identity),
            httpCacheStoreProvider.overrideWithValue(h.cache),
            selectedOrganisationProvider.overrideWithValue(h.server->baseUrl()),
            dioProvider.overrideWith(
                [&h](Ref& ref) { return h.client(ref.watch(selectedOrganisationProvider)); }),
        };
        for (ProviderOverride& o : more)
            all.push_back(std::move(o));
        return all;
    }

    AuthController& auth() { return container.read(authControllerProvider.notifier); }
    AsyncValue<AuthState> session() { return container.read(authControllerProvider); }
    void selectOrganisation(const QUrl& url)
    {
        container.read(selectedOrganisationProvider.notifier).set(url);
    }

    // Runs a real event loop (the keyring and sockets answer through it) until `done` or ~10 s.
    template <class F> static bool waitUntil(F done)
    {
        for (int turns = 0; !done() && turns < 1000; ++turns) {
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return done();
    }

    AuthState restored()
    {
        auth();
        waitUntil([this] { return !session().isLoading(); });
        return session().value();
    }
};

} // namespace quorvel::testing
