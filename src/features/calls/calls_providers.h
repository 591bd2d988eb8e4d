#pragma once

#include "core/state/provider.h"
#include "features/calls/call_service.h"

#include <memory>

namespace quorvel {

// The call hub client of the selected organisation and the current session: made anew when either
// changes (the old one is stopped at once), connected on first read while the session may use the
// organisation's server.
extern const Provider<std::shared_ptr<CallService>> callServiceProvider;

} // namespace quorvel
