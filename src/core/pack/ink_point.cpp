/*
 * Converts ink points to and from JSON objects with the keys x and y; a coordinate that cannot be
 * read becomes 0.
 */
#include "core/pack/ink_point.h"

#include "core/util/json_read.h"

namespace quorvel {

InkPoint InkPoint::fromJson(const QJsonObject& j)
{
    return {
        .x = json::optionalNumber(j, {"x"}).value_or(0),
        .y = json::optionalNumber(j, {"y"}).value_or(0),
    };
}

QJsonObject InkPoint::toJson() const
{
    return {{QStringLiteral("x"), x}, {QStringLiteral("y"), y}};
}

} // namespace quorvel
