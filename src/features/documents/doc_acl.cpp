/*
 * Turns one JSON grant into a record, replacing an empty level with "View" so that the field is
 * not blank.
 */
#include "features/documents/doc_acl.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

DocAcl DocAcl::fromJson(const QJsonObject& j)
{
    const QString level = json::text(j, {"permissionLevel"});
    return {
        .id = json::text(j, {"id"}),
        .principalId = json::text(j, {"principalId"}),
        .permissionLevel = level.isEmpty() ? u"View"_s : level,
    };
}

} // namespace quorvel
