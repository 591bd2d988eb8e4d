/*
 * Reads the meeting settings, taking the fallback from a default-built record, where it is
 * declared.
 */
#include "domain/meeting_settings.h"

#include "domain/settings_read.h"

namespace quorvel {

MeetingSettings MeetingSettings::fromJson(const QJsonObject& j)
{
    const MeetingSettings d;
    return {.laserPointer = settings_read::text(j, "laserPointer", d.laserPointer)};
}

} // namespace quorvel
