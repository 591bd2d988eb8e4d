/*
 * Gives the three hooks a default that passes on to the next step, so a step overrides just those
 * it needs.
 */
#include "core/network/http/http_interceptor.h"

namespace quorvel {

QCoro::Task<InterceptorResult> HttpInterceptor::onRequest(HttpRequest*)
{
    co_return InterceptorResult::next();
}

QCoro::Task<InterceptorResult> HttpInterceptor::onResponse(HttpResponse*)
{
    co_return InterceptorResult::next();
}

QCoro::Task<InterceptorResult> HttpInterceptor::onError(HttpClientException*)
{
    co_return InterceptorResult::next();
}

} // namespace quorvel
