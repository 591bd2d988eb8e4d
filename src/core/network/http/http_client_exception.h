#pragma once

#include "core/network/http/http_types.h"

#include <QString>
#include <exception>
#include <optional>
#include <string>

namespace quorvel {

// The kinds of failure of the HTTP client, by the names diagnostics lines use.
enum class HttpErrorKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse,
    cancel,
    connectionError,
    unknown,
};

QString httpErrorKindName(HttpErrorKind kind);

// A failure of a request made through the HTTP client: its kind, the request, the answer when there
// was one, the underlying cause and a message. Its text never carries request headers.
class HttpClientException : public std::exception {
public:
    HttpClientException(HttpErrorKind kind, HttpRequest request, QString message,
                        std::optional<HttpResponse> response = std::nullopt,
                        std::exception_ptr cause = nullptr);

    HttpErrorKind kind() const { return _kind; }
    const HttpRequest& request() const { return _request; }
    const std::optional<HttpResponse>& response() const { return _response; }
    std::exception_ptr cause() const { return _cause; }
    const QString& message() const { return _message; }
    // The answer's status, 0 without an answer.
    int status() const { return _response ? _response->status : 0; }

    // True when the cause is of type E.
    template <class E> bool causeIs() const
    {
        if (!_cause)
            return false;
        try {
            std::rethrow_exception(_cause);
        } catch (const E&) {
            return true;
        } catch (...) {
            return false;
        }
    }

    const char* what() const noexcept override { return _what.c_str(); }

private:
    HttpErrorKind _kind;
    HttpRequest _request;
    QString _message;
    std::optional<HttpResponse> _response;
    std::exception_ptr _cause;
    std::string _what;
};

// A transport-level network failure (refused, reset, unreachable, host lookup): the cause of a
// connectionError.
class SocketException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A wait that ran out: the cause of the time-out kinds.
class TimeoutException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quorvel
