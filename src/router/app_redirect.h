#pragma once

#include "core/state/async_value.h"
#include "domain/auth_state.h"

#include <QString>
#include <optional>

namespace quorvel {

// Where the router sends someone at `location` with this session: the entry page the session belongs
// on, or nothing when the location may stay. Loading shows the splash page; signed out (an error
// included) keeps only the sign-in and room-pairing pages; a room display lives on "/room", a guest on
// "/guest-meeting"; a member leaving an entry page goes home when the session was restored at start and
// to the workspace choice after a sign-in in this run.
std::optional<QString> appRedirect(const AsyncValue<AuthState>& session, const QString& location);

// Signed in: the session has loaded without error and is authenticated.
bool isSignedIn(const AsyncValue<AuthState>& session);

} // namespace quorvel
