#pragma once

#include "core/state/provider.h"
#include "features/messaging/messaging_watcher.h"

#include <memory>

namespace quorvel {

extern const Provider<std::shared_ptr<MessagingWatcher>> messagingWatcherProvider;

} // namespace quorvel
