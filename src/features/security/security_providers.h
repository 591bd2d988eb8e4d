#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "features/security/device_integrity_service.h"
#include "features/security/device_security.h"
#include "features/security/security_repository.h"

#include <memory>

namespace quorvel {

// The one device security of the process, not busy.
extern const Provider<std::shared_ptr<DeviceSecurity>> deviceSecurityProvider;
extern const Provider<std::shared_ptr<DeviceIntegrityService>> deviceIntegrityServiceProvider;

// The account-security endpoints over the shared HTTP client.
extern const Provider<std::shared_ptr<SecurityRepository>> securityRepositoryProvider;
// What the security page shows; each visit loads afresh.
extern const FutureProvider<QList<TrustedDevice>> trustedDevicesProvider;
extern const FutureProvider<QList<MyDevice>> myDevicesProvider;
extern const FutureProvider<TwoFaSettings> twoFaProvider;

} // namespace quorvel
