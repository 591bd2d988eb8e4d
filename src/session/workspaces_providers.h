#pragma once

#include "core/state/future_provider.h"
#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "features/workspaces/workspace_item.h"
#include "features/workspaces/workspaces_repository.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace quorvel {

// One WorkspacesRepository over the shared HTTP client.
extern const Provider<std::shared_ptr<WorkspacesRepository>> workspacesRepositoryProvider;

// The user's workspaces; fetched when first watched, dropped when nothing watches them any more.
extern const FutureProvider<QList<WorkspaceItem>> myWorkspacesProvider;

// The workspace the user looks at, by name; "" for all workspaces. Held in memory only.
class SelectedWorkspace : public Notifier<QString> {
public:
    QString build() override { return QString(); }
    void set(const QString& name) { setState(name); }
};

extern const NotifierProvider<SelectedWorkspace> selectedWorkspaceProvider;

// The company the user works in: a company id, or none for all companies. Held in memory only. Every
// request carries it (trimmed) as "X-Company-Id" while it is set; sign-out clears it, so a later
// session of someone else never sends it.
class SelectedCompany : public Notifier<std::optional<QString>> {
public:
    std::optional<QString> build() override { return std::nullopt; }

    // An id that is missing, empty or only white space clears the selection; any other is kept as
    // given, untrimmed. Answers the stored value.
    std::optional<QString> set(std::optional<QString> companyId);
};

extern const NotifierProvider<SelectedCompany> selectedCompanyProvider;

} // namespace quorvel
