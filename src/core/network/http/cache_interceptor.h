#pragma once

#include "core/network/http/http_interceptor.h"

#include <memory>

namespace quorvel {

class HttpCacheStore;

// Keeps the last 200 JSON-object answer of every GET and answers from it when a later GET for the same
// key cannot reach the server (connection errors and time-outs only).
class CacheInterceptor : public HttpInterceptor {
public:
    explicit CacheInterceptor(std::shared_ptr<HttpCacheStore> store);

    QCoro::Task<InterceptorResult> onResponse(HttpResponse* response) override;
    QCoro::Task<InterceptorResult> onError(HttpClientException* error) override;

    static bool isGet(const HttpRequest& request) { return request.method.toUpper() == "GET"; }

private:
    std::shared_ptr<HttpCacheStore> _store;
};

} // namespace quorvel
