#pragma once

#include "core/network/http/http_interceptor.h"

#include <QList>

namespace quorvel::testing {

// Remembers what each request carried when it left the client (time-outs, answer type, body).
class RequestRecorder : public HttpInterceptor {
public:
    QCoro::Task<InterceptorResult> onRequest(HttpRequest* request) override
    {
        seen.append(*request);
        co_return InterceptorResult::next();
    }
    QList<HttpRequest> seen;
};

} // namespace quorvel::testing
