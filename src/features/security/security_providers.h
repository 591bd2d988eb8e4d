#pragma once

#include "core/state/provider.h"
#include "features/security/device_integrity_service.h"
#include "features/security/device_security.h"

#include <memory>

namespace quorvel {

// The one device security of the process, not busy.
extern const Provider<std::shared_ptr<DeviceSecurity>> deviceSecurityProvider;
extern const Provider<std::shared_ptr<DeviceIntegrityService>> deviceIntegrityServiceProvider;

} // namespace quorvel
