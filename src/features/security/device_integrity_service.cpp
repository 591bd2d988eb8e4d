/*
 * Completes with every flag false, without using either argument.
 */
#include "features/security/device_integrity_service.h"

namespace quorvel {

QCoro::Task<DeviceIntegrityResult> DeviceIntegrityService::evaluate(bool, bool)
{
    co_return DeviceIntegrityResult{};
}

} // namespace quorvel
