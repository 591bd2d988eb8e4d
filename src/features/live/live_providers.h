#pragma once

#include "core/state/provider.h"
#include "features/live/live_repository.h"

#include <memory>

namespace quorvel {

// The live workspace's requests over the shared HTTP client, which it follows.
extern const Provider<std::shared_ptr<LiveRepository>> liveRepositoryProvider;

} // namespace quorvel
