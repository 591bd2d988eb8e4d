#include "session/dio_provider.h"

#include "core/config/api_base_url_provider.h"
#include "core/device/device_identity_provider.h"
#include "core/network/http/http_cache_store_provider.h"
#include "core/network/http/shared_http_client.h"
#include "core/network/proxy_config_provider.h"
#include "core/offline/connectivity_stream.h"
#include "core/offline/offline_store_backend.h"
#include "core/offline/offline_store_providers.h"
#include "core/storage/secure_store_provider.h"
#include "core/util/screen_tracker.h"
#include "session/offline_controller_provider.h"
#include "session/selected_company.h"

namespace quorvel {

namespace {
constinit SessionSignOut registeredSignOut = nullptr;
} // namespace

bool setSessionSignOut(SessionSignOut signOut)
{
    registeredSignOut = signOut;
    return true;
}

// Beside the session it signs out of and with the company selection, so that the features' providers
// work without the screens.
const Provider<std::shared_ptr<HttpClient>> dioProvider([](Ref& ref) {
    const QString baseUrl = ref.watch(apiBaseUrlProvider);
    // Watched so that saved proxy settings make a new client; the factory applies them.
    ref.watch(proxyConfigProvider);

    // The hooks below reach other providers when a request runs. Once this client has been replaced
    // they stop reaching them (its ref is no longer valid) and keep what they last saw.
    auto current = std::make_shared<bool>(true);
    ref.onDispose([current] { *current = false; });
    Ref* live = &ref;
    auto lastCompany = std::make_shared<QString>();

    return makeSharedHttpClient({
        .baseUrl = QUrl(baseUrl),
        .secureStore = ref.read(secureStoreProvider),
        .deviceIdentity = ref.read(deviceIdentityProvider),
        .cacheStore = ref.read(httpCacheStoreProvider),
        .selectedCompanyId =
            [live, current, lastCompany] {
                if (*current)
                    *lastCompany = live->read(selectedCompanyProvider).value_or(QString());
                return *lastCompany;
            },
        .currentScreen = &ScreenTracker::current,
        .offlineController = [live, current]() -> OfflineController* {
            if (!*current)
                return nullptr;
            return &live->read(offlineControllerProvider.notifier).controller();
        },
        .signOut =
            [live, current] {
                if (*current && registeredSignOut)
                    registeredSignOut(*live);
            },
        .clock = nullptr,
    });
});

// The offline controller lives with the shared client: the client queues a failed write through it, and
// its passes send with the client current at the time.
const NotifierProvider<OfflineControllerNotifier> offlineControllerProvider;

OfflineGlobalStatus OfflineControllerNotifier::build()
{
    // Read, not watched: the controller and the store it opened stay for the container's life.
    _controller.setBackend(std::make_shared<OfflineStoreBackend>(ref().read(offlineStoreProvider),
                                                                 ref().read(offlineSyncEngineProvider)));
    // A pass uses the shared client current at the time of the pass.
    _controller.setHttpClientSource([this] { return ref().read(dioProvider); });
    _controller.setStatusListener([this](const OfflineGlobalStatus& status) { setState(status); });
    _controller.followTransport(ref().read(connectivityStreamProvider));
    return _controller.status();
}

} // namespace quorvel
