#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "features/notifications/notifications_repository.h"
#include "features/notifications/push_watcher.h"

#include <QJsonArray>
#include <memory>

namespace quorvel {

extern const Provider<std::shared_ptr<PushWatcher>> pushWatcherProvider;

extern const Provider<std::shared_ptr<NotificationsRepository>> notificationsRepositoryProvider;

// The number of unread notifications that the bell shows; dropped when nothing watches it.
extern const FutureProvider<int> unreadCountProvider;

// The user's notification list. Until the notification list is built it holds no notifications; the
// bell already refreshes it after the notification page closes.
extern const FutureProvider<QJsonArray> notificationsProvider;

} // namespace quorvel
