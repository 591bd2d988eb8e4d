/*
 * Builds a folder record from one JSON object; DocContents::from() uses it for the entries of
 * "folders".
 */
#include "features/documents/doc_folder.h"

#include "core/util/json_read.h"

namespace quorvel {

DocFolder DocFolder::fromJson(const QJsonObject& j)
{
    using json::NumberText;
    // Designated initialisers have to follow the declaration order of the fields in DocFolder.
    return {
        .id = json::text(j, {"id"}),
        .name = json::text(j, {"name"}),
        .childFolderCount = json::integer(j, {"childFolderCount"}, NumberText::Ignored),
        .fileCount = json::integer(j, {"fileCount"}, NumberText::Ignored),
        .companyId = json::text(j, {"companyId"}),
    };
}

} // namespace quorvel
