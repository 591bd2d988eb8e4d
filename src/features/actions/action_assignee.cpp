#include "features/actions/action_assignee.h"

#include "core/util/json_read.h"

namespace quorvel {

ActionAssignee ActionAssignee::fromJson(const QJsonObject& j)
{
    // The first of the names that is present and not null, even when it is empty.
    return {.name = json::text(j, {"fullName", "name", "displayName"}), .email = json::text(j, {"email"})};
}

} // namespace quorvel
