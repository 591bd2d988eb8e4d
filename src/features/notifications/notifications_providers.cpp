#include "features/notifications/notifications_providers.h"

#include "core/network/http/dio_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<PushWatcher>> pushWatcherProvider([](Ref&) {
    return std::make_shared<PushWatcher>();
});

const Provider<std::shared_ptr<NotificationsRepository>> notificationsRepositoryProvider([](Ref& ref) {
    return std::make_shared<NotificationsRepository>(ref.watch(dioProvider));
});

const FutureProvider<int> unreadCountProvider(autoDispose, [](Ref& ref) -> QCoro::Task<int> {
    const std::shared_ptr<NotificationsRepository> repository = ref.watch(notificationsRepositoryProvider);
    co_return co_await repository->unreadCount();
});

const FutureProvider<QJsonArray> notificationsProvider(autoDispose, [](Ref&) -> QCoro::Task<QJsonArray> {
    co_return QJsonArray();
});

} // namespace quorvel
