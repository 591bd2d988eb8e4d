/*
 * Wires the notification services together: the repository is built on the session's HTTP client,
 * and the count, the list and the push watcher all reach it through the same provider. The watcher
 * in turn can invalidate the count, which makes it be fetched again, but it leaves the list alone.
 */
#include "features/notifications/notifications_providers.h"

#include "core/config/shared_preferences_provider.h"
#include "session/dio_provider.h"
#include "session/session_clock_provider.h"

namespace quorvel {

namespace {

// Takes the pointer by value: the coroutine frame then holds the repository until the answer is
// in, whatever the provider hands out meanwhile.
QCoro::Task<NotificationsResponse> firstPage(std::shared_ptr<NotificationsRepository> repository,
                                             int pageSize)
{
    co_return co_await repository->list(pageSize);
}

} // namespace

const Provider<std::shared_ptr<PushWatcher>> pushWatcherProvider([](Ref& ref) {
    // Each pass asks the repository of the organisation in use at that moment.
    PushWatcher::Services services{
        .list =
            [&ref](int pageSize) { return firstPage(ref.read(notificationsRepositoryProvider), pageSize); },
        .preferences = [&ref] { return ref.read(sharedPreferencesProvider); },
        .unreadChanged = [&ref] { ref.invalidate(unreadCountProvider); },
    };
    return std::make_shared<PushWatcher>(std::move(services), ref.read(sessionClockProvider));
});

const Provider<std::shared_ptr<NotificationsRepository>> notificationsRepositoryProvider([](Ref& ref) {
    return std::make_shared<NotificationsRepository>(ref.watch(dioProvider));
});

const FutureProvider<int> unreadCountProvider(autoDispose, [](Ref& ref) -> QCoro::Task<int> {
    const std::shared_ptr<NotificationsRepository> repository = ref.watch(notificationsRepositoryProvider);
    co_return co_await repository->unreadCount();
});

const FutureProvider<NotificationsResponse>
    notificationsProvider(autoDispose, [](Ref& ref) -> QCoro::Task<NotificationsResponse> {
        const std::shared_ptr<NotificationsRepository> repository =
            ref.watch(notificationsRepositoryProvider);
        // No size is given, so the default of 50 applies, not the 30 the watcher asks for.
        co_return co_await repository->list();
    });

} // namespace quorvel
