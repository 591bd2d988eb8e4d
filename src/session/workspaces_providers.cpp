/*
 * Connects the workspace list to the shared client: a new client gives a new repository, which
 * makes a watched list load again.
 */
#include "session/workspaces_providers.h"

#include "session/dio_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<WorkspacesRepository>> workspacesRepositoryProvider([](Ref& ref) {
    return std::make_shared<WorkspacesRepository>(ref.watch(dioProvider));
});

const FutureProvider<QList<WorkspaceItem>>
    myWorkspacesProvider(autoDispose, [](Ref& ref) -> QCoro::Task<QList<WorkspaceItem>> {
        // This local pointer keeps the repository alive while mine() is suspended, even if its
        // provider is rebuilt meanwhile.
        const std::shared_ptr<WorkspacesRepository> repository = ref.watch(workspacesRepositoryProvider);
        co_return co_await repository->mine();
    });

} // namespace quorvel
