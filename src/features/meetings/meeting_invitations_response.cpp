#include "features/meetings/meeting_invitations_response.h"

#include "core/util/json_read.h"

namespace quorvel {

MeetingInvitationsResponse MeetingInvitationsResponse::fromJson(const QJsonObject& j)
{
    return {.meetings = json::objects(j, {"meetings"}, &MeetingInvitation::fromJson)};
}

} // namespace quorvel
