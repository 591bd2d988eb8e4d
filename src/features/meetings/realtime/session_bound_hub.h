#pragma once

#include "core/state/async_value.h"
#include "core/state/provider.h"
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

} // namespace quorvel
