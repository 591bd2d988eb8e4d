#pragma once

#include "core/network/http/http_interceptor.h"

#include <functional>
#include <memory>

namespace quorvel {

class DeviceIdentity;
class SecureStore;

// Adds the sign-in, device, user, company, correlation and screen headers to every request, reading
// each value afresh. The sign-in headers (token, device and user) go only to the base address's host:
// an address from server data on another host gets none of them. A failure while reading a value
// fails the request.
class HeaderInterceptor : public HttpInterceptor {
public:
    HeaderInterceptor(std::shared_ptr<SecureStore> store, std::shared_ptr<DeviceIdentity> identity,
                      std::function<QString()> selectedCompanyId, std::function<QString()> currentScreen);

    QCoro::Task<InterceptorResult> onRequest(HttpRequest* request) override;

private:
    std::shared_ptr<SecureStore> _store;
    std::shared_ptr<DeviceIdentity> _identity;
    std::function<QString()> _selectedCompanyId;
    std::function<QString()> _currentScreen;
};

} // namespace quorvel
