/*
 * Decides whether a captured exception means the server could not be reached, by rethrowing it and
 * catching by type. isUnreachableServer first rules out refusals, then isConnectivityFailure
 * judges an HTTP client error by its kind and other errors by type, then by message text.
 */
#include "core/offline/connectivity.h"

#include "core/errors/app_exception.h"
#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client_exception.h"
#include "core/network/http/status_group.h"

#include <QStringList>

namespace quorvel {

namespace {

bool isSocketOrTimeout(std::exception_ptr error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, hence this check before each
    // rethrow.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const SocketException&) {
        return true;
    } catch (const TimeoutException&) {
        return true;
    } catch (...) {
        return false;
    }
}

QString textOf(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // An exception outside std::exception has no text to read, and an empty text matches no
        // fragment.
        return {};
    }
}

bool clientFailureIsConnectivity(const HttpClientException& e)
{
    switch (e.kind()) {
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::sendTimeout:
    case HttpErrorKind::receiveTimeout:
    case HttpErrorKind::connectionError:
        return true;
    case HttpErrorKind::badCertificate:
    case HttpErrorKind::cancel:
        return false;
    case HttpErrorKind::badResponse: {
        static const StatusGroup unreachable = StatusGroup{408, 500} + StatusGroup::gatewayFailure();
        // The status alone decides: a 404 gives false here, even if its message mentions a
        // time-out.
        return unreachable.contains(e.status());
    }
    case HttpErrorKind::unknown:
        // This kind says nothing by itself, so the cause and both texts are examined below. A
        // message "Connection refused" gives true even with no cause.
        break;
    }
    return isSocketOrTimeout(e.cause()) || looksLikeNetworkFailure(e.message()) ||
           looksLikeNetworkFailure(textOf(e.cause()));
}

} // namespace

bool looksLikeNetworkFailure(const QString& text)
{
    // Keep new fragments in lower case: the text is lower-cased before the search, so a capital
    // letter here would never match.
    static const QStringList fragments{
        QStringLiteral("socketexception"),
        QStringLiteral("failed host lookup"),
        QStringLiteral("no address associated"),
        QStringLiteral("network is unreachable"),
        QStringLiteral("connection refused"),
        QStringLiteral("connection reset"),
        QStringLiteral("connection closed"),
        QStringLiteral("connection timed out"),
        QStringLiteral("timed out"),
        QStringLiteral("unreachable"),
        QStringLiteral("no route to host"),
        QStringLiteral("software caused connection abort"),
    };
    if (text.isEmpty())
        return false;
    const QString lower = text.toLower();
    for (const QString& fragment : fragments) {
        if (lower.contains(fragment))
            return true;
    }
    return false;
}

bool isConnectivityFailure(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const HttpClientException& e) {
        // Final for client errors: a cancelled request stays false whatever its text says.
        return clientFailureIsConnectivity(e);
    } catch (...) {
    }
    return isSocketOrTimeout(error) || looksLikeNetworkFailure(textOf(error));
}

bool isUnreachableServer(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        // Refusals must be caught before the text test, or one worded "upstream timed out" would
        // count as unreachable.
        std::rethrow_exception(error);
    } catch (const ServerRefusal&) {
        return false;
    } catch (const AccessDeniedException&) {
        return false;
    } catch (...) {
        return isConnectivityFailure(error);
    }
}

} // namespace quorvel
