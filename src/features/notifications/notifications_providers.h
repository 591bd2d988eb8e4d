#pragma once

#include "core/state/provider.h"
#include "features/notifications/push_watcher.h"

#include <memory>

namespace quorvel {

extern const Provider<std::shared_ptr<PushWatcher>> pushWatcherProvider;

} // namespace quorvel
