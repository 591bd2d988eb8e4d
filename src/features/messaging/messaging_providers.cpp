/*
 * Builds the chat repository, the hub client and the messaging watcher, and ties them to the
 * scope's state. The first two watch what they are made from and are rebuilt when it changes. The
 * watcher instead stays the same object and reaches the current repository through a shared cell
 * that a listener refills.
 */
#include "features/messaging/messaging_providers.h"

#include "core/network/http/http_client.h"
#include "core/notifications/local_notifications.h"
#include "core/storage/secure_store_provider.h"
#include "core/util/async.h"
#include "features/auth/auth_providers.h"
#include "features/meetings/realtime/session_bound_hub.h"
#include "session/dio_provider.h"
#include "session/session_clock_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<MessagingRepository>> messagingRepositoryProvider([](Ref& ref) {
    return std::make_shared<MessagingRepository>(ref.watch(dioProvider));
});

const Provider<std::shared_ptr<ChatRealtime>> chatRealtimeProvider([](Ref& ref) {
    const std::shared_ptr<HttpClient> client = ref.watch(dioProvider);
    const AsyncValue<AuthState> session = ref.watch(authControllerProvider);
    const std::shared_ptr<SecureStore> store = ref.watch(secureStoreProvider);
    // Holds the store, not a token, so each call reads the token stored at that time.
    ChatRealtime::TokenReader token = [store] { return store->readToken(); };
    return sessionHubClient(
        ref, client, session,
        new ChatRealtime(client->baseUrl(), std::move(token), ref.watch(sessionClockProvider)));
});

namespace {

// Keeps the repository alive for the whole read, even when the organisation changes meanwhile.
QCoro::Task<std::optional<QList<ChatThread>>> threadsOf(std::shared_ptr<MessagingRepository> repository)
{
    co_return co_await repository->threadsOrNone();
}

} // namespace

const Provider<std::shared_ptr<MessagingWatcher>> messagingWatcherProvider([](Ref& ref) {
    // The watcher lives as long as the scope (the home shell and the application shell hold it); each
    // pass asks the repository of the organisation selected at that moment.
    auto repository =
        std::make_shared<std::shared_ptr<MessagingRepository>>(ref.read(messagingRepositoryProvider));
    // The listener and the threads source share this one cell; without the listener the watcher
    // would go on asking the repository it started with.
    ref.listen(messagingRepositoryProvider,
               [repository](const std::shared_ptr<MessagingRepository>& current) { *repository = current; });
    MessagingWatcher::ThreadsSource threads = [repository] {
        // A copy taken here stays valid if the listener refills the cell while the read is under
        // way.
        const std::shared_ptr<MessagingRepository> current = *repository;
        return threadsOf(current);
    };
    MessagingWatcher::Notifier notify = [](QString preview, QString threadId, QString title) {
        return LocalNotifications::instance().showChatMessage(std::move(preview), std::move(threadId),
                                                              std::move(title));
    };
    auto watcher = std::make_shared<MessagingWatcher>(std::move(threads), std::move(notify),
                                                      ref.read(sessionClockProvider));
    // The closure holds the watcher too, so it still exists when the scope ends and stop is
    // called.
    ref.onDispose([watcher] { watcher->stop(); });
    return watcher;
});

} // namespace quorvel
