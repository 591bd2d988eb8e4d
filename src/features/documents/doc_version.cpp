#include "features/documents/doc_version.h"

#include "core/util/json_read.h"

namespace quorvel {

DocVersion DocVersion::fromJson(const QJsonObject& j)
{
    return {
        .id = json::text(j, {"id"}),
        .versionNumber = json::integer(j, {"versionNumber"}, json::NumberText::Ignored),
        .isCurrent = json::flag(j, {"isCurrent"}),
        .status = json::text(j, {"status"}),
        .uploader = json::firstNonEmptyText(j, {"uploaderEmail", "createdBy"}),
        // "creationDate" stands in only for a missing or null "uploadedOn", not for an empty one.
        .uploadedOn = json::localDate(j, {"uploadedOn", "creationDate"}),
        .versionNotes = json::text(j, {"versionNotes"}),
    };
}

} // namespace quorvel
