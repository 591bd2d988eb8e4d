/*
 * Chooses the sentence a screen shows for an exception and decides whether the error is reported.
 * The checks run from the most specific explanation to the least: access denied, a reference or
 * message from the server, a lost connection, the program's own error. What matches none of them
 * is handed to SystemErrorReporter in the background, so the text is returned without waiting for
 * the network.
 */
#include "core/errors/user_error_message.h"

#include "core/errors/app_exception.h"
#include "core/errors/server_failure.h"
#include "core/errors/system_error_reporter.h"
#include "core/l10n/l10n.h"
#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client_exception.h"
#include "core/offline/connectivity.h"
#include "core/util/async.h"

namespace quorvel {

namespace {

QString connectionSentence()
{
    return L10n::t(QStringLiteral("Unable to reach the server. Check your connection and try again."));
}

QString deniedText(const AccessDeniedException& denied)
{
    if (denied.message() && !denied.message()->isEmpty())
        return *denied.message();
    return L10n::t(QStringLiteral("Access denied"));
}

// Returns a copy, because the caught reference is valid only inside its handler.
std::optional<AccessDeniedException> deniedCause(const HttpClientException& failure)
{
    if (!failure.cause())
        return std::nullopt;
    try {
        std::rethrow_exception(failure.cause());
    } catch (const AccessDeniedException& denied) {
        return denied;
    } catch (...) {
    }
    return std::nullopt;
}

// Reported in the background; the reference arrives as the report's short bottom message.
QString reportUnexpected(std::exception_ptr error, const QString& stackTrace)
{
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine frame. Captures would be lost with the temporary lambda while the report is still
    // suspended.
    spawn([](std::exception_ptr e, QString stack) -> QCoro::Task<> {
        co_await SystemErrorReporter::instance().report(e, stack, ErrorDisplay::referenceOnly);
    }(error, stackTrace));
    return SystemErrorReporter::messageWithReferenceBelow();
}

QString clientFailureMessage(std::exception_ptr error, const HttpClientException& failure,
                             const QString& stackTrace)
{
    if (const auto denied = deniedCause(failure))
        return deniedText(*denied);
    if (failure.response()) {
        const QList<QByteArray> references = failure.response()->headerValues("x-error-reference");
        // Only a single, well-formed reference is trusted to be shown; with it the error already
        // has its number and no report is made from here.
        if (references.size() == 1) {
            const QString reference = QString::fromUtf8(references.first()).trimmed();
            if (SystemErrorReporter::isValidReference(reference))
                return SystemErrorReporter::genericMessage(reference);
        }
    }
    if (isConnectivityFailure(error))
        return connectionSentence();
    const int status = failure.status();
    // Only client errors may speak for themselves. A 500 without a reference header goes on to be
    // reported, whatever its body says.
    if (status >= 400 && status <= 499) {
        if (const auto message = serverMessageForUser(failure.response()->data))
            return *message;
    }
    return reportUnexpected(error, stackTrace);
}

} // namespace

std::optional<QString> serverMessageForUser(const QJsonValue& body)
{
    return serverMessage(body, kMessageForUser);
}

// Exceptions derived from AppException count too; null does not.
bool isBusinessError(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const AppException&) {
        return true;
    } catch (...) {
        return false;
    }
}

QString userErrorMessage(std::exception_ptr error, QString stackTrace)
{
    // Gives the rethrows below something to throw. Each call makes a new exception object, so the
    // reporter treats it as a new error.
    if (!error)
        error = std::make_exception_ptr(std::runtime_error("An error without details was reported."));
    try {
        std::rethrow_exception(error);
    } catch (const AccessDeniedException& denied) {
        return deniedText(denied);
    } catch (const HttpClientException& failure) {
        return clientFailureMessage(error, failure, stackTrace);
    } catch (...) {
    }
    if (isConnectivityFailure(error))
        return connectionSentence();
    if (isBusinessError(error)) {
        QString text;
        try {
            // isBusinessError has just confirmed the type, so this one handler is enough.
            std::rethrow_exception(error);
        } catch (const AppException& e) {
            text = e.text();
        }
        // The prefix is 11 characters long: "Exception: Room is full" becomes "Room is full".
        if (text.startsWith(QLatin1String("Exception: ")))
            text = text.mid(11);
        return text;
    }
    return reportUnexpected(error, stackTrace);
}

// Stricter than userErrorMessage: an HTTP client failure is never reported here, not even a server
// error that the other function would report.
void reportSilently(std::exception_ptr error, QString stackTrace)
{
    if (!error || isBusinessError(error) || isConnectivityFailure(error))
        return;
    try {
        std::rethrow_exception(error);
    } catch (const HttpClientException&) {
        return;
    } catch (const AccessDeniedException&) {
        return;
    } catch (...) {
    }
    spawn([](std::exception_ptr e, QString stack) -> QCoro::Task<> {
        co_await SystemErrorReporter::instance().report(e, stack, ErrorDisplay::none);
    }(error, stackTrace));
}

} // namespace quorvel
