#include "features/meetings/realtime/realtime_providers.h"

#include "core/device/device_identity_provider.h"
#include "core/network/http/http_client.h"
#include "core/state/providers.h"
#include "core/storage/secure_store_provider.h"
#include "core/util/async.h"
#include "features/auth/auth_providers.h"
#include "features/meetings/realtime/device_command_handler.h"
#include "features/security/security_providers.h"
#include "session/dio_provider.h"
#include "session/session_clock_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<SessionOrigin>> sessionOriginProvider([](Ref&) {
    return std::make_shared<SessionOrigin>();
});

const Provider<std::shared_ptr<MeetingRealtimeService>>
    meetingRealtimeServiceProvider(autoDispose, [](Ref& ref) {
        const std::shared_ptr<HttpClient> client = ref.watch(dioProvider);
        const AsyncValue<AuthState> session = ref.watch(authControllerProvider);
        const std::shared_ptr<SecureStore> store = ref.watch(secureStoreProvider);
        AuthController* auth = &ref.read(authControllerProvider.notifier);
        const std::shared_ptr<DeviceSecurity> security = ref.read(deviceSecurityProvider);
        const std::shared_ptr<DeviceIdentity> identity = ref.read(deviceIdentityProvider);

        MeetingRealtimeService::Options options{
            .apiBaseUrl = client->baseUrl(),
            .accessToken = [store]() -> QCoro::Task<QString> {
                const std::optional<QString> token = co_await store->readToken();
                co_return token.value_or(QString());
            },
            .onDeviceCommand =
                [auth, security, identity](const QString& action, const QString& fingerprint) {
                    spawn(handleDeviceCommand(
                        action, fingerprint,
                        {
                            .deviceFingerprint = [identity] { return identity->fingerprint(); },
                            .wipeNow = [security] { return security->wipeNow(); },
                            .signOut = [auth] { return auth->signOut(); },
                        }));
                },
            .clock = ref.watch(sessionClockProvider),
        };
        // Deleted from the event loop: a notice of its own may be what replaced it.
        std::shared_ptr<MeetingRealtimeService> service(new MeetingRealtimeService(std::move(options)),
                                                        [](MeetingRealtimeService* retired) {
                                                            retired->stop();
                                                            retired->deleteLater();
                                                        });
        if (ref.read(sessionOriginProvider)->mayConnect(session.valueOrNull(), client->baseUrl()))
            service->start();
        ref.onDispose([service] { service->stop(); });
        return service;
    });

} // namespace quorvel
