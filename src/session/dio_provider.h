#pragma once

#include "core/network/http/http_fwd.h"
#include "core/state/provider.h"

#include <memory>

namespace quorvel {

// The shared HTTP client of the selected organisation's server, with its whole chain. It is made
// anew when the server address or the proxy settings change; the repository providers watch it, so
// each new client makes new repositories and none keeps using an earlier one. At request time it
// reads the selected company, the current screen and the offline controller, and a 401 outside the
// sign-in paths signs the user out.
extern const Provider<std::shared_ptr<HttpClient>> dioProvider;

// How a 401 ends the session. Signing in and out belongs to the sign-in feature, above this layer: it
// hands its sign-out here once, while the program's library loads. Without one a 401 ends nothing.
using SessionSignOut = void (*)(Ref& ref);
// Answers true, so that a registration can initialise a constant.
bool setSessionSignOut(SessionSignOut signOut);

} // namespace quorvel
