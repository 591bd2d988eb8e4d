#include "features/auth/auth_providers.h"

#include "core/config/api_base_url_provider.h"
#include "core/device/device_identity_provider.h"
#include "core/network/http/http_cache_store_provider.h"
#include "core/network/http/shared_http_client.h"
#include "core/offline/offline_controller_provider.h"
#include "core/storage/secure_store_provider.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/util/open_file.h"
#include "features/settings/settings_providers.h"

namespace quorvel {

const Provider<Clock*> sessionClockProvider([](Ref&) { return &Clock::system(); });

const Provider<std::shared_ptr<HttpClient>> sessionHttpClientProvider([](Ref& ref) {
    OfflineController* offline = &ref.read(offlineControllerProvider.notifier).controller();
    AuthController* auth = &ref.read(authControllerProvider.notifier);
    return makeSharedHttpClient({
        .baseUrl = QUrl(ref.watch(apiBaseUrlProvider)),
        .secureStore = ref.watch(secureStoreProvider),
        .deviceIdentity = ref.watch(deviceIdentityProvider),
        .cacheStore = ref.watch(httpCacheStoreProvider),
        .selectedCompanyId = {},
        .currentScreen = {},
        .offlineController = [offline] { return offline; },
        .signOut = [auth] { spawn(auth->signOut()); },
        .clock = ref.watch(sessionClockProvider),
    });
});

const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider([](Ref& ref) {
    return std::make_shared<AuthRepository>(ref.watch(sessionHttpClientProvider),
                                            ref.watch(deviceIdentityProvider));
});

AuthServices authServicesFrom(Ref& ref)
{
    return {
        .secureStore = [&ref] { return ref.read(secureStoreProvider); },
        .repository = [&ref] { return ref.read(authRepositoryProvider); },
        .clearHttpCache = [&ref]() -> QCoro::Task<> { co_await ref.read(httpCacheStoreProvider)->clear(); },
        .clearDownloads = []() -> QCoro::Task<> { co_await clearDownloads(); },
        .deleteOfflineDataOnSignOut =
            [&ref] {
                const AsyncValue<SecuritySettings> settings = ref.read(securitySettingsProvider);
                return settings.hasValue() && settings.value().autoDeleteLocalDataOnSignOut;
            },
        .wipeOfflineData = [&ref]() -> QCoro::Task<> {
            co_await ref.read(offlineControllerProvider.notifier).controller().wipe();
        },
        .clock = ref.read(sessionClockProvider),
    };
}

const NotifierProvider<AuthController> authControllerProvider([](Ref& ref) {
    return std::make_unique<AuthController>(authServicesFrom(ref));
});

const Provider<std::shared_ptr<BiometricService>> biometricServiceProvider([](Ref&) {
    return std::make_shared<BiometricService>();
});

} // namespace quorvel
