/*
 * Builds the record in one step from four keys of a JSON object; a currentVersion sent as text,
 * such as "3", is not read as a number.
 */
#include "features/meetings/pack_attachment_version.h"

#include "core/util/json_read.h"

namespace quorvel {

PackAttachmentVersion PackAttachmentVersion::fromJson(const QJsonObject& j)
{
    return {
        .mediaId = json::text(j, {"mediaId"}),
        .fileName = json::text(j, {"fileName"}),
        .currentVersion = json::integer(j, {"currentVersion"}, json::NumberText::Ignored),
        .currentUploadedOn = json::date(j, {"currentUploadedOn"}),
    };
}

} // namespace quorvel
