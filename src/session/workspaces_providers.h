#pragma once

#include "core/state/future_provider.h"
#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "domain/workspace_item.h"
#include "session/workspaces_repository.h"

#include <QList>
#include <QString>
#include <memory>

namespace quorvel {

// One WorkspacesRepository over the shared HTTP client.
extern const Provider<std::shared_ptr<WorkspacesRepository>> workspacesRepositoryProvider;

// The user's workspaces; fetched when first watched, dropped when nothing watches them any more.
extern const FutureProvider<QList<WorkspaceItem>> myWorkspacesProvider;

} // namespace quorvel
