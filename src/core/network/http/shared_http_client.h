#pragma once

#include "core/network/http/http_fwd.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace quorvel {

class Clock;
class DeviceIdentity;
class HttpCacheStore;
class OfflineController;
class SecureStore;

// What the shared client reads: kept from when it is made (store, identity, cache) or asked at request
// time (company, screen, offline controller, sign-out).
struct SharedHttpClientDeps {
    QUrl baseUrl;
    std::shared_ptr<SecureStore> secureStore;
    std::shared_ptr<DeviceIdentity> deviceIdentity;
    std::shared_ptr<HttpCacheStore> cacheStore;
    std::function<QString()> selectedCompanyId;
    std::function<QString()> currentScreen;
    std::function<OfflineController*()> offlineController;
    std::function<void()> signOut;
    Clock* clock = nullptr;
};

// The one client every repository talks to the organisation's server through, with its chain in its
// fixed order: diagnostics, headers, status rules, GET cache, online marker.
std::shared_ptr<HttpClient> makeSharedHttpClient(SharedHttpClientDeps deps);

} // namespace quorvel
