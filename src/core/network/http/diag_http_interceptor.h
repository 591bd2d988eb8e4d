#pragma once

#include "core/network/http/http_interceptor.h"

namespace quorvel {

class Clock;

// Writes one diagnostics line (tag "http") for every request, answer and failure; adds nothing to
// what is sent and never fails a request.
class DiagHttpInterceptor : public HttpInterceptor {
public:
    explicit DiagHttpInterceptor(Clock* clock = nullptr);

    QCoro::Task<InterceptorResult> onRequest(HttpRequest* request) override;
    QCoro::Task<InterceptorResult> onResponse(HttpResponse* response) override;
    QCoro::Task<InterceptorResult> onError(HttpClientException* error) override;

    // "?a=1&b=2" in the request's own order; empty without parameters.
    static QString query(const HttpRequest& request);
    // "bytes=N", "list=N", "keys=[a,b,...]" (first six, in the server's order), "empty" or the
    // value's type name.
    static QString summary(const HttpResponse& response);
    // The server's "message" when its answer carries one, else the failure's message; one line, at most
    // 140 characters.
    static QString reason(const HttpClientException& error);

private:
    QString _elapsed(const HttpRequest& request) const;

    Clock* _clock;
};

} // namespace quorvel
