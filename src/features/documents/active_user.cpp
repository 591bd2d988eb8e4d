/*
 * Builds a directory entry from JSON; the id and the name each accept several alternative keys.
 */
#include "features/documents/active_user.h"

#include "core/util/json_read.h"

namespace quorvel {

ActiveUser ActiveUser::fromJson(const QJsonObject& j)
{
    return {
        .id = json::firstNonEmptyText(j, {"id", "userId"}),
        .name = json::firstNonEmptyText(j, {"fullName", "name", "displayName"}),
        .email = json::text(j, {"email"}),
    };
}

} // namespace quorvel
