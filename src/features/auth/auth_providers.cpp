/*
 * Wires the sign-in feature into the provider system: the repository, the controller with its
 * services, the biometric service and the three switches. The controller gets its services as
 * functions that look up their provider at the time of the call. At program start a hook is also
 * registered through which the session layer can sign the user out.
 */
#include "features/auth/auth_providers.h"

#include "core/device/device_identity_provider.h"
#include "core/network/http/http_cache_store_provider.h"
#include "core/storage/secure_store_provider.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/util/open_file.h"
#include "session/dio_provider.h"
#include "session/offline_controller_provider.h"
#include "session/session_clock_provider.h"
#include "session/settings_providers.h"

namespace quorvel {

// Watches its two dependencies, while the services below only read the repository when they need
// it, so each sign-in asks for the current one.
const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider([](Ref& ref) {
    return std::make_shared<AuthRepository>(ref.watch(dioProvider), ref.watch(deviceIdentityProvider));
});

// The functions capture `ref` by reference and must not be called after it is gone.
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
                // Settings that have no value yet, or failed to load, count as "do not delete":
                // the offline data is wiped only on a known yes.
                return settings.hasValue() && settings.value().autoDeleteLocalDataOnSignOut;
            },
        .wipeOfflineData = [&ref]() -> QCoro::Task<> {
            co_await ref.read(offlineControllerProvider.notifier).controller().wipe();
        },
        .clock = ref.read(sessionClockProvider),
    };
}

// The controller receives its own `ref`, which the service functions go on using after this
// builder returns.
const NotifierProvider<AuthController> authControllerProvider([](Ref& ref) {
    return std::make_unique<AuthController>(authServicesFrom(ref));
});

namespace {
// A 401 outside the sign-in paths ends the session through the controller.
[[maybe_unused]] const bool signOutRegistered =
    setSessionSignOut([](Ref& ref) { spawn(ref.read(authControllerProvider.notifier).signOut()); });
} // namespace

const Provider<std::shared_ptr<BiometricService>> biometricServiceProvider([](Ref&) {
    return std::make_shared<BiometricService>();
});

const NotifierProvider<BiometricLoginNotifier> biometricLoginEnabledProvider;
const NotifierProvider<BiometricEnabledNotifier> biometricEnabledProvider;
const NotifierProvider<BiometricSignRequiredNotifier> biometricSignRequiredProvider;

} // namespace quorvel
