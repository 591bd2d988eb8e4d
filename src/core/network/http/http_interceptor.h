#pragma once

#include "core/network/http/http_client_exception.h"
#include "core/network/http/http_types.h"

#include <QCoroTask>
#include <optional>

namespace quorvel {

// What a step decided: pass on to the next step, answer the request (it ends as a success), or fail it
// (it ends with that error). After an answer or a failure no later step of any kind runs.
struct InterceptorResult {
    enum class Action { next, resolve, reject };

    Action action = Action::next;
    std::optional<HttpResponse> response;
    std::optional<HttpClientException> error;

    static InterceptorResult next() { return {}; }
    static InterceptorResult resolve(HttpResponse response)
    {
        return {Action::resolve, std::move(response), {}};
    }
    static InterceptorResult reject(HttpClientException error)
    {
        return {Action::reject, {}, std::move(error)};
    }
};

// One step of the client's chain. Request steps run on the way out, answer steps on an answer, error
// steps on a failure, each in chain order. A step may change the object it is given before passing on.
class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;

    virtual QCoro::Task<InterceptorResult> onRequest(HttpRequest* request);
    virtual QCoro::Task<InterceptorResult> onResponse(HttpResponse* response);
    virtual QCoro::Task<InterceptorResult> onError(HttpClientException* error);
};

} // namespace quorvel
