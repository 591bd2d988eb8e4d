/*
 * Maps one JSON audit entry onto a record; the time goes through the local-date reader, the other
 * fields stay text.
 */
#include "features/documents/doc_audit.h"

#include "core/util/json_read.h"

namespace quorvel {

DocAudit DocAudit::fromJson(const QJsonObject& j)
{
    return {
        .actionName = json::text(j, {"actionName"}),
        .actionDateTime = json::localDate(j, {"actionDateTime"}),
        .performedByName = json::text(j, {"performedByName"}),
        .performedByEmail = json::text(j, {"performedByEmail"}),
    };
}

} // namespace quorvel
