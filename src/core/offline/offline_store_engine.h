#pragma once

#include "core/offline/offline_controller.h"

#include <functional>
#include <memory>

namespace quorvel {

class OfflineStore;

// The offline controller's view of the per-user offline store: opening the store of the signed-in
// user, its counts, the purge of old data and the erase of everything.
class OfflineStoreEngine : public OfflineSyncEngine {
public:
    // `currentStatus` tells a sync pass what the controller shows now; none reads as the initial status.
    explicit OfflineStoreEngine(std::shared_ptr<OfflineStore> store,
                                std::function<OfflineGlobalStatus()> currentStatus = {});

    // Selects the store of the pair and opens its database at once, so a store that cannot open fails
    // the sign-in step rather than the first change queued.
    QCoro::Task<> open(QString serverAddress, QString userKey) override;
    QCoro::Task<Counts> counts() override;
    QCoro::Task<PassResult> syncPass(std::shared_ptr<HttpClient> client) override;
    QCoro::Task<> purgeExpired(int days) override;
    QCoro::Task<> wipe() override;

    const std::shared_ptr<OfflineStore>& store() const { return _store; }

private:
    std::shared_ptr<OfflineStore> _store;
    std::function<OfflineGlobalStatus()> _currentStatus;
};

} // namespace quorvel
