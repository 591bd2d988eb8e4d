#include "features/workspaces/workspaces_providers.h"

#include "core/network/http/dio_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<WorkspacesRepository>> workspacesRepositoryProvider([](Ref& ref) {
    return std::make_shared<WorkspacesRepository>(ref.watch(dioProvider));
});

const FutureProvider<QList<WorkspaceItem>>
    myWorkspacesProvider(autoDispose, [](Ref& ref) -> QCoro::Task<QList<WorkspaceItem>> {
        const std::shared_ptr<WorkspacesRepository> repository = ref.watch(workspacesRepositoryProvider);
        co_return co_await repository->mine();
    });

const NotifierProvider<SelectedWorkspace> selectedWorkspaceProvider;

const NotifierProvider<SelectedCompany> selectedCompanyProvider;

std::optional<QString> SelectedCompany::set(std::optional<QString> companyId)
{
    if (!companyId || companyId->trimmed().isEmpty())
        companyId.reset();
    setState(companyId);
    return companyId;
}

} // namespace quorvel
