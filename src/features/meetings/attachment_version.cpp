/*
 * Reads one attachment version from JSON. The uploader's name comes from "uploadedByName" and
 * falls back to "uploadedBy" when that is empty, so either key can fill the field.
 */
#include "features/meetings/attachment_version.h"

#include "core/util/json_read.h"

namespace quorvel {

AttachmentVersion AttachmentVersion::fromJson(const QJsonObject& j)
{
    return {
        .id = json::text(j, {"id"}),
        .mediaId = json::text(j, {"mediaId"}),
        .versionNumber = json::integer(j, {"versionNumber"}),
        .isCurrent = json::flag(j, {"isCurrent"}),
        .fileName = json::text(j, {"fileName"}),
        .uploadedByName = json::firstNonEmptyText(j, {"uploadedByName", "uploadedBy"}),
        .changeNote = json::text(j, {"changeNote"}),
        .uploadedOn = json::date(j, {"uploadedOn"}),
    };
}

} // namespace quorvel
