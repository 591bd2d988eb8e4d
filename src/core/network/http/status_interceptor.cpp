/*
 * Applies the session's rules to 401 and 403 answers, whether they arrive as responses or inside a
 * client failure. Both entry points go through _apply, which queues the sign-out, gives a
 * replacement failure or leaves the request alone. Exempt paths come from one table shared by the
 * whole process; it has no lock, so addPaths must be done before requests on other threads read
 * it.
 */
#include "core/network/http/status_interceptor.h"

#include "core/errors/server_failure.h"
#include "core/network/http/access_denied_exception.h"

#include <QCoreApplication>

namespace quorvel {

namespace {

QStringList& registered(StatusInterceptor::PathKind kind)
{
    // Being local, the table is built on the first call, so a registration run while another
    // file's constants are initialised finds it ready. PathKind values index it: a fourth kind
    // needs a larger array.
    static QStringList paths[3];
    return paths[static_cast<int>(kind)];
}

bool containsAny(const QString& path, StatusInterceptor::PathKind kind)
{
    const QString lower = path.toLower();
    // A fragment matches anywhere in the path, so a short one may exempt more paths than meant,
    // and an empty one exempts them all.
    for (const QString& fragment : registered(kind)) {
        if (lower.contains(fragment))
            return true;
    }
    return false;
}

} // namespace

StatusInterceptor::StatusInterceptor(std::function<void()> signOut) : _signOut(std::move(signOut))
{
}

bool StatusInterceptor::addPaths(PathKind kind, const QStringList& fragments)
{
    // Lower-cased here because containsAny lowers only the path; a fragment with capitals would
    // never match.
    for (const QString& fragment : fragments)
        registered(kind).append(fragment.toLower());
    return true;
}

bool StatusInterceptor::isAuthEndpoint(const QString& path)
{
    return containsAny(path, PathKind::signIn);
}

bool StatusInterceptor::handles403Locally(const QString& path)
{
    return containsAny(path, PathKind::handles403);
}

bool StatusInterceptor::isForeignMessaging(const QString& path)
{
    return containsAny(path, PathKind::foreignMessaging);
}

HttpClientException StatusInterceptor::accessDenied(const HttpResponse& response)
{
    // The typed exception also travels as the cause, by which onError recognises a 403 already
    // converted.
    const std::optional<QString> message = serverMessage(response.data, kAccessDeniedMessage);
    const AccessDeniedException denied(message);
    return HttpClientException(HttpErrorKind::badResponse, response.request, denied.text(), response,
                               std::make_exception_ptr(denied));
}

std::optional<HttpClientException> StatusInterceptor::_apply(const HttpResponse& response, bool alreadyDenied)
{
    const QString& path = response.request.path;
    // The sign-out is queued so that it does not run in the middle of this request's chain. Each
    // such 401 queues its own call, so several requests refused together run the callback several
    // times.
    if (response.status == 401 && !isAuthEndpoint(path) && !isForeignMessaging(path)) {
        // A 401 from another host says nothing about this session: no token went there.
        if (_signOut && response.request.targetsBaseHost())
            QMetaObject::invokeMethod(QCoreApplication::instance(), _signOut, Qt::QueuedConnection);
        return std::nullopt;
    }
    // Without `alreadyDenied`, a failure that already carries the access-denied cause would be
    // replaced by a second one.
    if (response.status == 403 && !alreadyDenied && !isAuthEndpoint(path) && !handles403Locally(path) &&
        !isForeignMessaging(path))
        return accessDenied(response);
    return std::nullopt;
}

QCoro::Task<InterceptorResult> StatusInterceptor::onResponse(HttpResponse* response)
{
    if (auto denied = _apply(*response, false))
        co_return InterceptorResult::reject(std::move(*denied));
    co_return InterceptorResult::next();
}

QCoro::Task<InterceptorResult> StatusInterceptor::onError(HttpClientException* error)
{
    // A failure without an answer has no status to judge and passes on as it is.
    if (error->response()) {
        if (auto denied = _apply(*error->response(), error->causeIs<AccessDeniedException>()))
            co_return InterceptorResult::reject(std::move(*denied));
    }
    co_return InterceptorResult::next();
}

} // namespace quorvel
