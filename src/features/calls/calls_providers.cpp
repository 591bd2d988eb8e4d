/*
 * Builds the CallService from the HTTP client's base URL, a token reader and the session clock,
 * then hands it to sessionHubClient with the client and the session.
 */
#include "features/calls/calls_providers.h"

#include "core/network/http/http_client.h"
#include "core/storage/secure_store_provider.h"
#include "features/auth/auth_providers.h"
#include "features/meetings/realtime/session_bound_hub.h"
#include "session/dio_provider.h"
#include "session/session_clock_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<CallService>> callServiceProvider([](Ref& ref) {
    const std::shared_ptr<HttpClient> client = ref.watch(dioProvider);
    const AsyncValue<AuthState> session = ref.watch(authControllerProvider);
    const std::shared_ptr<SecureStore> store = ref.watch(secureStoreProvider);
    // Reads the store each time it is invoked instead of capturing a token now; the shared pointer
    // keeps the store alive.
    CallService::TokenReader token = [store] { return store->readToken(); };
    return sessionHubClient(
        ref, client, session,
        new CallService(client->baseUrl(), std::move(token), ref.watch(sessionClockProvider)));
});

} // namespace quorvel
