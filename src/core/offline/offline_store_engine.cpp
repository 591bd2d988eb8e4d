#include "core/offline/offline_store_engine.h"

#include "core/offline/offline_store.h"

#include <chrono>

namespace quorvel {

OfflineStoreEngine::OfflineStoreEngine(std::shared_ptr<OfflineStore> store,
                                       std::function<OfflineGlobalStatus()> currentStatus)
    : _store(std::move(store))
    , _currentStatus(std::move(currentStatus))
{
}

QCoro::Task<> OfflineStoreEngine::open(QString serverAddress, QString userKey)
{
    co_await _store->configure(serverAddress, userKey);
    co_await _store->open();
}

QCoro::Task<OfflineSyncEngine::Counts> OfflineStoreEngine::counts()
{
    const OfflineCounts counts = co_await _store->counts();
    co_return Counts{.pending = counts.pending, .failed = counts.failed};
}

QCoro::Task<OfflineSyncEngine::PassResult> OfflineStoreEngine::syncPass(std::shared_ptr<HttpClient>)
{
    // Sending the queued changes and votes to the server is not built yet, so a pass sends nothing:
    // it reports the store's counts and hands back the controller's own online state and last sync
    // time unchanged, never claiming that the server was reached or that anything was replayed.
    const OfflineGlobalStatus status = _currentStatus ? _currentStatus() : OfflineGlobalStatus{};
    const OfflineCounts counts = co_await _store->counts();
    co_return PassResult{.online = status.isOnline,
                         .pending = counts.pending,
                         .failed = counts.failed,
                         .conflicts = 0,
                         .syncedUtc = status.lastSyncUtc.value_or(QDateTime())};
}

QCoro::Task<> OfflineStoreEngine::purgeExpired(int days)
{
    const std::chrono::milliseconds maxAge = std::chrono::hours(24) * days;
    co_await _store->purgeExpired(maxAge);
}

QCoro::Task<> OfflineStoreEngine::wipe()
{
    // A store never opened for a user holds nothing of anyone: there is nothing to erase.
    if (_store->scopeKey().isEmpty())
        co_return;
    co_await _store->clearAll();
}

} // namespace quorvel
