/*
 * Wires the resolutions repository into the provider graph and offers its answers as auto-disposed
 * futures, keyed by status or by resolution id. The repository is rebuilt when the HTTP client
 * changes, while its offline parts are looked up at the moment a vote needs them. Screens get
 * fresh data by invalidating the keyed providers.
 */
#include "features/resolutions/resolutions_providers.h"

#include "core/offline/offline_store_providers.h"
#include "core/storage/secure_store.h"
#include "core/storage/secure_store_provider.h"
#include "session/dio_provider.h"
#include "session/offline_controller_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<ResolutionsRepository>> resolutionsRepositoryProvider([](Ref& ref) {
    // The hooks reach the offline providers while this repository is the current one; once it has
    // been replaced its ref is no longer valid and they give nothing.
    auto current = std::make_shared<bool>(true);
    // The flag is shared by this callback and the three hooks, so it outlives the ref and can
    // still be asked after disposal.
    ref.onDispose([current] { *current = false; });
    // The raw pointer may be dereferenced only after the flag has been checked, as each hook does.
    Ref* live = &ref;
    ResolutionsRepository::Offline offline{
        .secureStore = [live, current]() -> std::shared_ptr<SecureStore> {
            return *current ? live->read(secureStoreProvider) : nullptr;
        },
        .store = [live, current]() -> std::shared_ptr<OfflineStore> {
            return *current ? live->read(offlineStoreProvider) : nullptr;
        },
        .controller = [live, current]() -> OfflineController* {
            return *current ? &live->read(offlineControllerProvider.notifier).controller() : nullptr;
        },
    };
    // The client is watched, whereas the hooks only read, so a change of store or controller does
    // not replace the repository.
    return std::make_shared<ResolutionsRepository>(ref.watch(dioProvider), std::move(offline));
});

const FutureProvider<ResolutionsResponse>::Family<QString>
    resolutionsProvider(autoDispose, [](Ref& ref, QString status) -> QCoro::Task<ResolutionsResponse> {
        // The local shared pointer keeps the repository alive while the request is suspended, even
        // if the provider is given a new one meanwhile.
        const std::shared_ptr<ResolutionsRepository> repository = ref.read(resolutionsRepositoryProvider);
        co_return co_await repository->list(status);
    });

const FutureProvider<ResolutionDetails>::Family<QString>
    resolutionDetailsProvider(autoDispose, [](Ref& ref, QString id) -> QCoro::Task<ResolutionDetails> {
        const std::shared_ptr<ResolutionsRepository> repository = ref.read(resolutionsRepositoryProvider);
        co_return co_await repository->details(id);
    });

const FutureProvider<std::optional<OfflineVote>>::Family<QString> pendingOfflineVoteProvider(
    autoDispose, [](Ref& ref, QString id) -> QCoro::Task<std::optional<OfflineVote>> {
        // Both stores are taken before the first co_await, so ref is not touched after the
        // coroutine has been suspended.
        const std::shared_ptr<SecureStore> secure = ref.read(secureStoreProvider);
        const std::shared_ptr<OfflineStore> store = ref.read(offlineStoreProvider);
        const StoredUser user = co_await secure->readUser();
        // A missing user id becomes an empty string, the same fallback
        // ResolutionsRepository::_queue uses when it stores the vote, so both sides use the same
        // key.
        co_return co_await store->pendingVoteFor(id, user.userId.value_or(QString()));
    });

} // namespace quorvel
