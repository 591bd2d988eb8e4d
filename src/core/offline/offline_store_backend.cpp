/*
 * Passes the offline controller's requests on to one shared store, except for sync passes, which
 * go to the engine. open sets the store's server and user before opening it, and wipe later relies
 * on the scope key to tell whether there is a store to erase.
 */
#include "core/offline/offline_store_backend.h"

#include "core/offline/offline_store.h"
#include "core/offline/offline_sync_engine.h"

#include <chrono>

namespace quorvel {

OfflineStoreBackend::OfflineStoreBackend(std::shared_ptr<OfflineStore> store,
                                         std::shared_ptr<OfflineSyncEngine> engine)
    : _store(std::move(store))
    , _engine(std::move(engine))
{
}

QCoro::Task<> OfflineStoreBackend::open(QString serverAddress, QString userKey)
{
    co_await _store->configure(serverAddress, userKey);
    co_await _store->open();
}

QCoro::Task<OfflineBackend::Counts> OfflineStoreBackend::counts()
{
    const OfflineCounts counts = co_await _store->counts();
    co_return Counts{.pending = counts.pending, .failed = counts.failed};
}

QCoro::Task<SyncOutcome> OfflineStoreBackend::sync(std::shared_ptr<HttpClient> client,
                                                   std::function<bool()> stillCurrent)
{
    co_return co_await _engine->sync(std::move(client), std::move(stillCurrent));
}

QCoro::Task<> OfflineStoreBackend::purgeExpired(int days)
{
    // The day count becomes a duration before the call: 30 days give 720 hours, or 2,592,000,000
    // milliseconds.
    const std::chrono::milliseconds maxAge = std::chrono::hours(24) * days;
    co_await _store->purgeExpired(maxAge);
}

QCoro::Task<> OfflineStoreBackend::wipe()
{
    // A store never opened for a user holds nothing of anyone: there is nothing to erase.
    if (_store->scopeKey().isEmpty())
        co_return;
    co_await _store->clearAll();
}

} // namespace quorvel
