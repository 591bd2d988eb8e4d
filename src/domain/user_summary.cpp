/*
 * Reads a person from a JSON object, or from a value that may turn out to be null, undefined or
 * another kind.
 */
#include "domain/user_summary.h"

#include "core/util/json_read.h"

namespace quorvel {

UserSummary UserSummary::fromJson(const QJsonObject& j)
{
    return {
        .id = json::text(j, {"id"}),
        .userName = json::text(j, {"userName"}),
        .fullName = json::text(j, {"fullName"}),
        .email = json::text(j, {"email"}),
    };
}

UserSummary UserSummary::fromJsonValue(const QJsonValue& v)
{
    return v.isObject() ? fromJson(v.toObject()) : UserSummary{};
}

} // namespace quorvel
