#include "domain/additional_access_grant.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

AdditionalAccessGrant AdditionalAccessGrant::fromJson(const QJsonObject& j)
{
    const QString accessType = json::text(j, {"accessType"});
    return {
        .accessType = accessType.isEmpty() ? u"Observer"_s : accessType,
        // Viewing is the point of the grant: only an explicit false takes it away.
        .canView = json::flagOr(j, {"canView"}, true),
        .canAnnotate = json::flag(j, {"canAnnotate"}),
        .canComment = json::flag(j, {"canComment"}),
        .canDownload = json::flag(j, {"canDownload"}),
        .allowOffline = json::flag(j, {"allowOffline"}),
    };
}

} // namespace quorvel
