/*
 * Reads a meeting's participants and picks the one that stands for the user.
 */
#include "features/meetings/meeting_response_state.h"

#include "core/util/json_read.h"

namespace quorvel {

MeetingResponseState MeetingResponseState::fromJson(const QJsonObject& j)
{
    return {
        .participants = json::objects(j, {"participants"}, &ParticipantState::fromJson),
        .lastError = json::text(j, {"lastError"}),
    };
}

std::optional<ParticipantState> MeetingResponseState::self() const
{
    // The marks form the outer loop, so rank beats position: a current user listed last still wins
    // over a delegate listed first.
    for (bool ParticipantState::*mark :
         {&ParticipantState::isCurrentUser, &ParticipantState::isPendingDelegate,
          &ParticipantState::isActiveDelegate}) {
        for (const ParticipantState& p : participants) {
            if (p.*mark)
                return p;
        }
    }
    return std::nullopt;
}

} // namespace quorvel
