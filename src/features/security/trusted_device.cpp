/*
 * Turns one JSON object into a TrustedDevice, reading each field by its key through the json
 * helpers.
 */
#include "features/security/trusted_device.h"

#include "core/util/json_read.h"

namespace quorvel {

TrustedDevice TrustedDevice::fromJson(const QJsonObject& j)
{
    // The initializers must stay in the order in which the struct declares its fields.
    return {
        .id = json::text(j, {"id"}),
        .deviceName = json::text(j, {"deviceName"}),
        .operatingSystem = json::text(j, {"operatingSystem"}),
        .appVersion = json::text(j, {"appVersion"}),
        .lastSeenOnUtc = json::localDate(j, {"lastSeenOnUtc"}),
        .lastSeenIp = json::text(j, {"lastSeenIp"}),
        .isCurrent = json::flag(j, {"isCurrent"}),
        .isRevoked = json::flag(j, {"isRevoked"}),
    };
}

} // namespace quorvel
