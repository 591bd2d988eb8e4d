#pragma once

#include "core/state/provider.h"
#include "features/calls/call_service.h"

#include <memory>

namespace quorvel {

extern const Provider<std::shared_ptr<CallService>> callServiceProvider;

} // namespace quorvel
