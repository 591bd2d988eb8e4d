/*
 * Gives each failure kind its diagnostics name and builds the exception's text from that name and
 * the message. The request, answer and cause are stored beside the text but not written into it.
 */
#include "core/network/http/http_client_exception.h"

namespace quorvel {

QString httpErrorKindName(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::connectionTimeout:
        return QStringLiteral("connectionTimeout");
    case HttpErrorKind::sendTimeout:
        return QStringLiteral("sendTimeout");
    case HttpErrorKind::receiveTimeout:
        return QStringLiteral("receiveTimeout");
    case HttpErrorKind::badCertificate:
        return QStringLiteral("badCertificate");
    case HttpErrorKind::badResponse:
        return QStringLiteral("badResponse");
    case HttpErrorKind::cancel:
        return QStringLiteral("cancel");
    case HttpErrorKind::connectionError:
        return QStringLiteral("connectionError");
    case HttpErrorKind::unknown:
        // Leaves the switch for the shared return below, which also covers a value outside the
        // enum.
        break;
    }
    return QStringLiteral("unknown");
}

HttpClientException::HttpClientException(HttpErrorKind kind, HttpRequest request, QString message,
                                         std::optional<HttpResponse> response, std::exception_ptr cause)
    : _kind(kind)
    , _request(std::move(request))
    , _message(std::move(message))
    , _response(std::move(response))
    , _cause(cause)
{
    // Built once and stored, because what() returns a pointer into it. A cancel without a message
    // reads "HttpClientException [cancel]".
    QString text = QStringLiteral("HttpClientException [%1]").arg(httpErrorKindName(_kind));
    if (!_message.isEmpty())
        text += QStringLiteral(": ") + _message;
    _what = text.toStdString();
}

} // namespace quorvel
