#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "features/actions/actions_repository.h"

#include <memory>

namespace quorvel {

extern const Provider<std::shared_ptr<ActionsRepository>> actionsRepositoryProvider;
// The user's action items; invalidated after each change so that the list loads again.
extern const FutureProvider<ActionListResult> actionsProvider;

} // namespace quorvel
