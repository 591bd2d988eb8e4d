#pragma once

#include "core/device/device_identity.h"
#include "core/state/provider.h"

namespace quorvel {

// One DeviceIdentity over the secure store.
extern const Provider<std::shared_ptr<DeviceIdentity>> deviceIdentityProvider;

} // namespace quorvel
