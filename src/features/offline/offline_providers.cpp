/*
 * Gathers the recent changes and the pending votes from the offline store into one value.
 */
#include "features/offline/offline_providers.h"

#include "core/offline/offline_store_providers.h"
#include "session/offline_controller_provider.h"

namespace quorvel {

const FutureProvider<OfflineActivity>
    offlineActivityProvider(autoDispose, [](Ref& ref) -> QCoro::Task<OfflineActivity> {
        // Watched for the dependency alone: the status is dropped, but a change in it runs this
        // body again.
        ref.watch(offlineControllerProvider);
        const std::shared_ptr<OfflineStore> store = ref.read(offlineStoreProvider);
        OfflineActivity activity;
        activity.changes = co_await store->recentChanges();
        activity.votes = co_await store->pendingVotes();
        co_return activity;
    });

} // namespace quorvel
