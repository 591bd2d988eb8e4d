#include "session/server_status_paths.h"

#include "core/network/http/status_interceptor.h"

namespace quorvel {

namespace {

// The server's paths that answer 401 and 403 themselves, so that neither signs the session out nor
// becomes the shared access-denied failure there: the sign-in paths (a 401 is a wrong password);
// the documents, annotations, surveys, search, live workspace and screen share, whose screens say what a
// 403 means;
// and the chat server, which is another host with its own sessions.
bool addServerPaths()
{
    return StatusInterceptor::addPaths(
               StatusInterceptor::PathKind::signIn,
               {QStringLiteral("account/login"), QStringLiteral("account/device-approvals"),
                QStringLiteral("account/forgot-password"), QStringLiteral("account/change-password"),
                QStringLiteral("account/guest-login"), QStringLiteral("desktop/auth/login")}) &&
           StatusInterceptor::addPaths(StatusInterceptor::PathKind::handles403,
                                       {QStringLiteral("/annotations"), QStringLiteral("/documentcenter"),
                                        QStringLiteral("/surveys"), QStringLiteral("/api/search"),
                                        QStringLiteral("/live-workspace"), QStringLiteral("/live/"),
                                        QStringLiteral("/screenshare/")}) &&
           StatusInterceptor::addPaths(StatusInterceptor::PathKind::foreignMessaging,
                                       {QStringLiteral("/api/messaging")});
}

[[maybe_unused]] const bool registeredOnLoad = (registerServerStatusPaths(), true);

} // namespace

void registerServerStatusPaths()
{
    [[maybe_unused]] static const bool once = addServerPaths();
}

} // namespace quorvel
