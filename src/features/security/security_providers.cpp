#include "features/security/security_providers.h"

#include "core/state/providers.h"
#include "core/storage/secure_store_provider.h"
#include "features/auth/auth_providers.h"
#include "session/dio_provider.h"
#include "session/offline_controller_provider.h"

namespace quorvel {

// Its body watches nothing, so it is never rebuilt and its `ref` lives as long as the container:
// every service is reached through it at call time.
const Provider<std::shared_ptr<DeviceSecurity>> deviceSecurityProvider([](Ref& ref) {
    return std::make_shared<DeviceSecurity>(DeviceSecurityServices{
        .httpClient = [&ref] { return ref.read(dioProvider); },
        .session = [&ref]() -> const AuthState* {
            return ref.read(authControllerProvider.notifier).session();
        },
        .eraseLocalData = [&ref]() -> QCoro::Task<> {
            // Secrets read before the erase do not outlive it in memory.
            ref.read(secureStoreProvider)->forgetCopies();
            // A failed erase must reach the device security, which then does not confirm it.
            co_await ref.read(offlineControllerProvider.notifier).controller().wipeReportingFailure();
        },
        .signOut = [&ref]() -> QCoro::Task<> {
            co_await ref.read(authControllerProvider.notifier).signOut();
        },
    });
});

const Provider<std::shared_ptr<DeviceIntegrityService>> deviceIntegrityServiceProvider([](Ref&) {
    return std::make_shared<DeviceIntegrityService>();
});

const Provider<std::shared_ptr<SecurityRepository>> securityRepositoryProvider([](Ref& ref) {
    return std::make_shared<SecurityRepository>(ref.watch(dioProvider));
});

const FutureProvider<QList<TrustedDevice>>
    trustedDevicesProvider(autoDispose, [](Ref& ref) -> QCoro::Task<QList<TrustedDevice>> {
        const std::shared_ptr<SecurityRepository> repository = ref.read(securityRepositoryProvider);
        co_return co_await repository->devices();
    });

const FutureProvider<QList<MyDevice>>
    myDevicesProvider(autoDispose, [](Ref& ref) -> QCoro::Task<QList<MyDevice>> {
        const std::shared_ptr<SecurityRepository> repository = ref.read(securityRepositoryProvider);
        co_return co_await repository->myDevices();
    });

const FutureProvider<TwoFaSettings> twoFaProvider(autoDispose, [](Ref& ref) -> QCoro::Task<TwoFaSettings> {
    const std::shared_ptr<SecurityRepository> repository = ref.read(securityRepositoryProvider);
    co_return co_await repository->twoFa();
});

} // namespace quorvel
