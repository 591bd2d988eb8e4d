/*
 * Reports to the offline controller what each request reveals about the connection, then lets the
 * request go on unchanged. An answer can mark it online and a failure can mark it offline;
 * anything thrown while finding or telling the controller is swallowed here.
 */
#include "core/network/http/online_marker_interceptor.h"

#include "core/offline/connectivity.h"
#include "core/offline/offline_controller.h"

namespace quorvel {

OnlineMarkerInterceptor::OnlineMarkerInterceptor(std::function<OfflineController*()> controller)
    : _controller(std::move(controller))
{
}

QCoro::Task<InterceptorResult> OnlineMarkerInterceptor::onResponse(HttpResponse* response)
{
    // A 500 or above leaves the state as it was: 404 marks online, 502 changes nothing.
    if (response->status >= 1 && response->status <= 499) {
        try {
            if (OfflineController* controller = _controller ? _controller() : nullptr)
                controller->markOnline();
        } catch (...) {
        }
    }
    co_return InterceptorResult::next();
}

QCoro::Task<InterceptorResult> OnlineMarkerInterceptor::onError(HttpClientException* error)
{
    if (isConnectivityFailure(std::make_exception_ptr(*error))) {
        try {
            if (OfflineController* controller = _controller ? _controller() : nullptr)
                controller->markOffline();
        } catch (...) {
        }
    }
    co_return InterceptorResult::next();
}

} // namespace quorvel
