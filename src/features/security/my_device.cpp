/*
 * Builds one device entry from a JSON object, reading each field from the key of the same name.
 */
#include "features/security/my_device.h"

#include "core/util/json_read.h"

namespace quorvel {

MyDevice MyDevice::fromJson(const QJsonObject& j)
{
    return {
        .id = json::text(j, {"id"}),
        .deviceName = json::text(j, {"deviceName"}),
        .platform = json::text(j, {"platform"}),
        .fingerprintTail = json::text(j, {"fingerprintTail"}),
        .lastSeenUtc = json::localDate(j, {"lastSeenUtc"}),
        .status = json::text(j, {"status"}),
    };
}

} // namespace quorvel
