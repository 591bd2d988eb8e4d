#include "features/reviewpack/reviewpack_providers.h"

#include "core/config/shared_preferences_provider.h"
#include "core/offline/offline_store_providers.h"
#include "session/dio_provider.h"
#include "session/offline_controller_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<ReviewPackRepository>> reviewPackRepositoryProvider([](Ref& ref) {
    // The hooks reach the offline providers while this repository is the current one; once it has
    // been replaced its ref is no longer valid and they give nothing.
    auto current = std::make_shared<bool>(true);
    ref.onDispose([current] { *current = false; });
    Ref* live = &ref;
    ReviewPackRepository::Offline offline{
        .store = [live, current]() -> std::shared_ptr<OfflineStore> {
            return *current ? live->read(offlineStoreProvider) : nullptr;
        },
        .controller = [live, current]() -> OfflineController* {
            return *current ? &live->read(offlineControllerProvider.notifier).controller() : nullptr;
        },
    };
    return std::make_shared<ReviewPackRepository>(ref.watch(dioProvider), std::move(offline));
});

const Provider<std::shared_ptr<PackVersionStore>> packVersionStoreProvider([](Ref& ref) {
    return std::make_shared<PackVersionStore>(ref.read(sharedPreferencesProvider));
});

const Provider<std::shared_ptr<SignaturePlaceholderRepository>> signaturePlaceholderRepositoryProvider(
    [](Ref& ref) { return std::make_shared<SignaturePlaceholderRepository>(ref.watch(dioProvider)); });

} // namespace quorvel
