#include "features/meetings/realtime/session_bound_hub.h"

#include "core/network/http/http_client.h"
#include "features/auth/auth_providers.h"
#include "features/meetings/realtime/realtime_providers.h"
#include "session/dio_provider.h"

#include <optional>

namespace quorvel {

void bindHubClientToSession(Ref& ref, const std::shared_ptr<HttpClient>& client,
                            const AsyncValue<AuthState>& session, const std::function<void()>& start,
                            std::function<void()> retire)
{
    if (ref.read(sessionOriginProvider)->mayConnect(session.valueOrNull(), client->baseUrl()))
        start();
    else
        retire();
    ref.onDispose(retire);
    // The provider is rebuilt only when read again, so the old client is stopped here at once.
    const AuthState* signedIn = session.valueOrNull();
    const std::optional<AuthState> builtFor = signedIn ? std::optional<AuthState>(*signedIn) : std::nullopt;
    ref.listen(authControllerProvider, [retire, builtFor](const AsyncValue<AuthState>& next) {
        const AuthState* now = next.valueOrNull();
        const std::optional<AuthState> current = now ? std::optional<AuthState>(*now) : std::nullopt;
        if (current != builtFor)
            retire();
    });
    ref.listen(dioProvider, [retire, client](const std::shared_ptr<HttpClient>& next) {
        if (next != client)
            retire();
    });
}

} // namespace quorvel
