#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "features/notifications/notifications_repository.h"
#include "features/notifications/push_watcher.h"

#include <memory>

namespace quorvel {

// One watcher per container; nothing runs until the application starts it at sign-in.
extern const Provider<std::shared_ptr<PushWatcher>> pushWatcherProvider;

extern const Provider<std::shared_ptr<NotificationsRepository>> notificationsRepositoryProvider;

// The number of unread notifications that the bell shows; dropped when nothing watches it.
extern const FutureProvider<int> unreadCountProvider;

// The first page of the user's notifications; dropped when nothing watches it.
extern const FutureProvider<NotificationsResponse> notificationsProvider;

} // namespace quorvel
