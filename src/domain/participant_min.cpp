/*
 * Builds a participant from three JSON keys, each named like the field that it fills.
 */
#include "domain/participant_min.h"

#include "core/util/json_read.h"

namespace quorvel {

ParticipantMin ParticipantMin::fromJson(const QJsonObject& j)
{
    return {
        .name = json::text(j, {"name"}),
        .email = json::text(j, {"email"}),
        .role = json::text(j, {"role"}),
    };
}

} // namespace quorvel
