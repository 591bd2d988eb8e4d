/*
 * Reads one device entry from a JSON object in a single step, passing both yes-or-no values
 * through the JSON helper's flag reader.
 */
#include "features/live/live_device.h"

#include "core/util/json_read.h"

namespace quorvel {

LiveDevice LiveDevice::fromJson(const QJsonObject& j)
{
    return {
        .sessionId = json::text(j, {"sessionId"}),
        .deviceName = json::text(j, {"deviceName"}),
        .isThisDevice = json::flag(j.value(QLatin1StringView("isThisDevice"))),
        .isController = json::flag(j.value(QLatin1StringView("isController"))),
    };
}

} // namespace quorvel
