#pragma once

#include "core/network/http/http_interceptor.h"

#include <functional>

namespace quorvel {

class OfflineController;

// Tells the offline controller whether the server answered: any status from 1 to 499 marks it online,
// a connectivity failure offline. Never fails a request.
class OnlineMarkerInterceptor : public HttpInterceptor {
public:
    // Asked at call time; null when there is no controller to tell.
    explicit OnlineMarkerInterceptor(std::function<OfflineController*()> controller);

    QCoro::Task<InterceptorResult> onResponse(HttpResponse* response) override;
    QCoro::Task<InterceptorResult> onError(HttpClientException* error) override;

private:
    std::function<OfflineController*()> _controller;
};

} // namespace quorvel
