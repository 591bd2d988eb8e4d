/*
 * Builds the DeviceIdentity on the watched secure store and leaves its name sources at the system
 * defaults.
 */
#include "core/device/device_identity_provider.h"

#include "core/storage/secure_store_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<DeviceIdentity>> deviceIdentityProvider([](Ref& ref) {
    return std::make_shared<DeviceIdentity>(ref.watch(secureStoreProvider));
});

} // namespace quorvel
