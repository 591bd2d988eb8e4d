/*
 * Fills an invitation from a JSON object, each field from the key of the same name;
 * hostSessionFrom passes it an object that also holds the session's tokens.
 */
#include "features/guest/call_invite.h"

#include "core/util/json_read.h"

namespace quorvel {

CallInvite CallInvite::fromJson(const QJsonObject& j)
{
    return {
        .inviteId = json::text(j, {"inviteId"}),
        .pin = json::text(j, {"pin"}),
        .linkCode = json::text(j, {"linkCode"}),
        .joinUrl = json::text(j, {"joinUrl"}),
        .roomName = json::text(j, {"roomName"}),
        .hostName = json::text(j, {"hostName"}),
        .title = json::text(j, {"title"}),
        .lobbyEnabled = json::flag(j, {"lobbyEnabled"}),
    };
}

} // namespace quorvel
