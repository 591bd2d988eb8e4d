#pragma once

#include "core/state/providers.h"
#include "features/guest/guest_host_repository.h"

#include <memory>

namespace quorvel {

// Follows the shared client, so a change of organisation sends nothing to the previous server.
extern const Provider<std::shared_ptr<GuestHostRepository>> guestHostRepositoryProvider;

} // namespace quorvel
