#pragma once

#include "core/state/provider.h"
#include "features/presence/presence_controller.h"
#include "features/presence/presence_repository.h"

#include <memory>

namespace quorvel {

// The presence requests over the shared client of the organisation in use.
extern const Provider<std::shared_ptr<PresenceRepository>> presenceRepositoryProvider;

// Made when the application starts and kept as long as the container: heartbeats and queries go out
// only while the user is signed in, and signing out sets the manual status back to "auto" and forgets
// the statuses of others.
extern const Provider<std::shared_ptr<PresenceController>> presenceControllerProvider;

} // namespace quorvel
