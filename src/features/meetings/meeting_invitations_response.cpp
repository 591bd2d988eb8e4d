#include "features/meetings/meeting_invitations_response.h"

#include "core/util/json_shared_text.h"

namespace quorvel {

MeetingInvitationsResponse MeetingInvitationsResponse::fromJson(const QJsonObject& j)
{
    const json::TextSharing sharing;
    return {.meetings = json::objects(j, {"meetings"}, &MeetingInvitation::fromJson)};
}

} // namespace quorvel
