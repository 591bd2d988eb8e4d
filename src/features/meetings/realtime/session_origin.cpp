#include "features/meetings/realtime/session_origin.h"

namespace quorvel {

bool SessionOrigin::mayConnect(const AuthState* session, const QUrl& apiBaseUrl)
{
    if (!session || !session->isAuthenticated()) {
        _session.reset();
        return false;
    }
    if (_session != *session) {
        _session = *session;
        _origin = apiBaseUrl;
    }
    return _origin == apiBaseUrl;
}

} // namespace quorvel
