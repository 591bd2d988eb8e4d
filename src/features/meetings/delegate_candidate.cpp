/*
 * Reads a delegate candidate's email, name and role from JSON as plain texts, without rejecting an
 * incomplete entry itself.
 */
#include "features/meetings/delegate_candidate.h"

#include "core/util/json_read.h"

namespace quorvel {

DelegateCandidate DelegateCandidate::fromJson(const QJsonObject& j)
{
    return {
        .email = json::text(j, {"email"}),
        .name = json::text(j, {"name"}),
        .role = json::text(j, {"role"}),
    };
}

} // namespace quorvel
