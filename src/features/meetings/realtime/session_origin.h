#pragma once

#include "domain/auth_state.h"

#include <QUrl>
#include <optional>

namespace quorvel {

// Remembers which organisation the current session was opened with. A session's token belongs to that
// organisation only: when the chosen organisation changes under a live session, hubs stay silent
// until a session is opened for the new one.
class SessionOrigin {
public:
    // Whether a hub of `apiBaseUrl` may carry the token of `session` (null while it loads). A session
    // seen for the first time is taken to belong to the organisation chosen at that moment.
    bool mayConnect(const AuthState* session, const QUrl& apiBaseUrl);

private:
    std::optional<AuthState> _session;
    QUrl _origin;
};

} // namespace quorvel
