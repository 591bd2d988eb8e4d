#pragma once

#include "core/state/async_value.h"
#include "core/state/provider.h"
#include "core/util/async.h"
#include "domain/auth_state.h"

#include <functional>
#include <memory>

namespace quorvel {

class HttpClient;

// Ties a hub client, made in a provider for the organisation's server `client` and the `session`
// (both watched by that provider), to them: `start` runs at once when the session may carry its token
// to that server; `retire` runs when it may not, as soon as the session or the server changes (the
// client must not keep a connection with a token that is no longer the user's), and when the provider
// goes. `retire` must hold the client weakly and may run more than once.
void bindHubClientToSession(Ref& ref, const std::shared_ptr<HttpClient>& client,
                            const AsyncValue<AuthState>& session, const std::function<void()>& start,
                            std::function<void()> retire);

// The hub client `made` (with `ensureConnected` and `dispose`) bound to the session as above: connected
// when the session may, disposed otherwise and as soon as the session or the server changes. Deleted
// from the event loop: one of its own notices may be what replaced it.
template <class Client>
std::shared_ptr<Client> sessionHubClient(Ref& ref, const std::shared_ptr<HttpClient>& client,
                                         const AsyncValue<AuthState>& session, Client* made)
{
    std::shared_ptr<Client> hub(made, [](Client* retired) {
        retired->dispose();
        retired->deleteLater();
    });
    const std::weak_ptr<Client> weak = hub;
    bindHubClientToSession(
        ref, client, session, [hub] { spawn(hub->ensureConnected()); },
        [weak] {
            if (const std::shared_ptr<Client> retired = weak.lock())
                retired->dispose();
        });
    return hub;
}

} // namespace quorvel
