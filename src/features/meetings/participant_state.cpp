/*
 * Reads one participant from a JSON object, taking each field as sent: the delegate flags and the
 * delegatedTo texts are not checked against each other.
 */
#include "features/meetings/participant_state.h"

#include "core/util/json_read.h"

namespace quorvel {

ParticipantState ParticipantState::fromJson(const QJsonObject& j)
{
    // Designated initialisers must keep the struct's declaration order. The address and the status
    // label each have a second key to be read from.
    return {
        .email = json::text(j, {"email", "participantEmail"}),
        .responseStatus = json::integer(j, {"responseStatus"}),
        .responseStatusLabel = json::text(j, {"responseStatusLabel", "statusLabel"}),
        .isCurrentUser = json::flag(j, {"isCurrentUser"}),
        .isPendingDelegate = json::flag(j, {"isPendingDelegate"}),
        .isActiveDelegate = json::flag(j, {"isActiveDelegate"}),
        .canRevokeDelegation = json::flag(j, {"canRevokeDelegation"}),
        .delegatedToName = json::text(j, {"delegatedToName"}),
        .delegatedToEmail = json::text(j, {"delegatedToEmail"}),
        .delegationNote = json::text(j, {"delegationNote"}),
    };
}

} // namespace quorvel
