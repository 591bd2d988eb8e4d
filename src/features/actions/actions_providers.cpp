/*
 * Supplies one repository built over the watched HTTP client, and an auto-disposed load of the
 * user's action list that reads that repository and awaits its answer.
 */
#include "features/actions/actions_providers.h"

#include "session/dio_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<ActionsRepository>> actionsRepositoryProvider([](Ref& ref) {
    return std::make_shared<ActionsRepository>(ref.watch(dioProvider));
});

const FutureProvider<ActionListResult>
    actionsProvider(autoDispose, [](Ref& ref) -> QCoro::Task<ActionListResult> {
        const std::shared_ptr<ActionsRepository> repository = ref.read(actionsRepositoryProvider);
        co_return co_await repository->list();
    });

} // namespace quorvel
