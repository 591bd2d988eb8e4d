/*
 * Copies three fields of the discovery answer into the struct without judging them; isValid()
 * decides later whether they suffice.
 */
#include "features/organisation/organization_info.h"

#include "core/util/json_read.h"

namespace quorvel {

OrganizationInfo OrganizationInfo::fromJson(const QJsonObject& j)
{
    return {
        .success = json::flag(j, {"success"}),
        .customerName = json::text(j, {"customerName"}),
        .organizationApiUrl = json::text(j, {"organizationApiUrl"}),
    };
}

} // namespace quorvel
