#pragma once

#include "core/network/http/http_interceptor.h"

#include <QStringList>
#include <functional>

namespace quorvel {

// Turns a 401 into a sign-out and a 403 into an access-denied failure, except on the paths that
// handle them themselves. The 401 answer still reaches its caller.
class StatusInterceptor : public HttpInterceptor {
public:
    // `signOut` is queued to run on the UI thread right after the current step.
    explicit StatusInterceptor(std::function<void()> signOut);

    QCoro::Task<InterceptorResult> onResponse(HttpResponse* response) override;
    QCoro::Task<InterceptorResult> onError(HttpClientException* error) override;

    // The paths that answer a status themselves, as fragments of the path. Core knows none of them: the
    // session registers the server's (session/server_status_paths.cpp) while the program's library
    // loads. Answers true, so that a registration can initialise a constant.
    enum class PathKind { signIn, handles403, foreignMessaging };
    static bool addPaths(PathKind kind, const QStringList& fragments);

    // Path tests on the path as the caller gave it, lower-cased.
    static bool isAuthEndpoint(const QString& path);
    static bool handles403Locally(const QString& path);
    static bool isForeignMessaging(const QString& path);
    // The failure a 403 answer becomes: kind badResponse, cause AccessDeniedException with the
    // server's explanation when it gave a usable one.
    static HttpClientException accessDenied(const HttpResponse& response);

private:
    // Returns the failure to end the request with, if any.
    std::optional<HttpClientException> _apply(const HttpResponse& response, bool alreadyDenied);

    std::function<void()> _signOut;
};

} // namespace quorvel
