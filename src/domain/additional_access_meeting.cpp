/*
 * Reads one view-only meeting from JSON, delegating the permissions to AdditionalAccessGrant.
 */
#include "domain/additional_access_meeting.h"

#include "core/util/json_read.h"

namespace quorvel {

// The grant is read from the same object as the meeting, since its fields lie beside the meeting's
// own; without them it becomes an "Observer" grant that can view and nothing more.
AdditionalAccessMeeting AdditionalAccessMeeting::fromJson(const QJsonObject& j)
{
    return {
        .boardMeetingId = json::text(j, {"boardMeetingId"}),
        .meetingCode = json::text(j, {"meetingCode"}),
        .meetingTitle = json::text(j, {"meetingTitle"}),
        .meetingType = json::text(j, {"meetingType"}),
        .organizerName = json::text(j, {"organizerName"}),
        .organizerEmail = json::text(j, {"organizerEmail"}),
        .location = json::text(j, {"location"}),
        .isPublished = json::flag(j, {"isPublished"}),
        .isCancelled = json::flag(j, {"isCancelled"}),
        .fromDateTime = json::localDate(j, {"fromDateTime"}),
        .toDateTime = json::localDate(j, {"toDateTime"}),
        .grant = AdditionalAccessGrant::fromJson(j),
    };
}

} // namespace quorvel
