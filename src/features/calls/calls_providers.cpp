#include "features/calls/calls_providers.h"

#include "core/network/http/http_client.h"
#include "core/storage/secure_store_provider.h"
#include "core/util/async.h"
#include "features/auth/auth_providers.h"
#include "features/meetings/realtime/session_bound_hub.h"
#include "session/dio_provider.h"
#include "session/session_clock_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<CallService>> callServiceProvider([](Ref& ref) {
    const std::shared_ptr<HttpClient> client = ref.watch(dioProvider);
    const AsyncValue<AuthState> session = ref.watch(authControllerProvider);
    const std::shared_ptr<SecureStore> store = ref.watch(secureStoreProvider);
    CallService::TokenReader token = [store] { return store->readToken(); };
    // Deleted from the event loop: one of its own notices may be what replaced it.
    std::shared_ptr<CallService> service(
        new CallService(client->baseUrl(), std::move(token), ref.watch(sessionClockProvider)),
        [](CallService* retired) {
            retired->dispose();
            retired->deleteLater();
        });
    const std::weak_ptr<CallService> weak = service;
    bindHubClientToSession(
        ref, client, session, [service] { spawn(service->ensureConnected()); },
        [weak] {
            if (const std::shared_ptr<CallService> retired = weak.lock())
                retired->dispose();
        });
    return service;
});

} // namespace quorvel
