#pragma once

#include "core/offline/offline_controller.h"

#include <memory>

namespace quorvel {

class OfflineStore;
class OfflineSyncEngine;

// The offline controller's view of the per-user offline store: opening the store of the signed-in
// user, its counts, sync passes through the sync engine, the purge of old data and the erase of
// everything.
class OfflineStoreBackend : public OfflineBackend {
public:
    OfflineStoreBackend(std::shared_ptr<OfflineStore> store, std::shared_ptr<OfflineSyncEngine> engine);

    // Selects the store of the pair and opens its database at once, so a store that cannot open fails
    // the sign-in step rather than the first change queued.
    QCoro::Task<> open(QString serverAddress, QString userKey) override;
    QCoro::Task<Counts> counts() override;
    QCoro::Task<SyncOutcome> sync(std::shared_ptr<HttpClient> client,
                                  std::function<bool()> stillCurrent) override;
    QCoro::Task<> purgeExpired(int days) override;
    QCoro::Task<> wipe() override;

    const std::shared_ptr<OfflineStore>& store() const { return _store; }

private:
    std::shared_ptr<OfflineStore> _store;
    std::shared_ptr<OfflineSyncEngine> _engine;
};

} // namespace quorvel
