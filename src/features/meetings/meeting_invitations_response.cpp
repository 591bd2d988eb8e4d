/*
 * Reads the list of meetings either from a parsed object or straight from JSON text, building each
 * entry with the same MeetingInvitation::fromJson.
 */
#include "features/meetings/meeting_invitations_response.h"

#include "core/util/json_scan.h"
#include "core/util/json_shared_text.h"

namespace quorvel {

MeetingInvitationsResponse MeetingInvitationsResponse::fromJson(const QJsonObject& j)
{
    // A named object, so it lasts for the whole read.
    const json::TextSharing sharing;
    return {.meetings = json::objects(j, {"meetings"}, &MeetingInvitation::fromJson)};
}

std::optional<MeetingInvitationsResponse> MeetingInvitationsResponse::fromText(const QByteArray& json)
{
    const json::TextSharing sharing;
    MeetingInvitationsResponse answer;
    const bool read = json::scanObject(json, [&answer](std::string_view key, json::ScannedMember& member) {
        if (key == "meetings")
            answer.meetings = member.objects(&MeetingInvitation::fromJson);
    });
    // A failed scan discards meetings already collected, while a readable text without "meetings"
    // gives an empty list.
    if (!read)
        return std::nullopt;
    return answer;
}

} // namespace quorvel
