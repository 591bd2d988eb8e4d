#pragma once

#include "core/network/http/http_interceptor.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class DeviceIdentity;
class SecureStore;

// Adds the sign-in, device, user, company, correlation and screen headers to every request. The
// sign-in headers (token, device and user) go only to the base address's host: an address from server
// data on another host gets none of them. They are read from the secure store (which the device
// identity keeps its fingerprint in too) and kept until the store changes: a sign-in, a refreshed
// token or a sign-out is in the next request. A failure while reading a value fails the request.
class HeaderInterceptor : public HttpInterceptor {
public:
    HeaderInterceptor(std::shared_ptr<SecureStore> store, std::shared_ptr<DeviceIdentity> identity,
                      std::function<QString()> selectedCompanyId, std::function<QString()> currentScreen);

    QCoro::Task<InterceptorResult> onRequest(HttpRequest* request) override;

private:
    // The sign-in headers as the store's values make them now.
    QCoro::Task<HttpHeaders> _readSignInHeaders();

    struct SignInHeaders {
        quint64 storeChanges = 0;
        HttpHeaders headers;
    };

    std::shared_ptr<SecureStore> _store;
    std::shared_ptr<DeviceIdentity> _identity;
    std::function<QString()> _selectedCompanyId;
    std::function<QString()> _currentScreen;
    // What the last full read made, and the store's change count it was read at.
    std::optional<SignInHeaders> _signIn;
};

} // namespace quorvel
