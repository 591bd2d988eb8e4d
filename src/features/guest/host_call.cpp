/*
 * Turns one JSON object of the call history into a HostCall. Its three times go through
 * optionalJsonText, so a missing or null time stays apart from an empty text, and none is parsed
 * as a date.
 */
#include "features/guest/host_call.h"

#include "features/guest/optional_json_text.h"

namespace quorvel {

HostCall HostCall::fromJson(const QJsonObject& j)
{
    return {
        .inviteId = json::text(j, {"inviteId"}),
        .title = json::text(j, {"title"}),
        .joinUrl = json::text(j, {"joinUrl"}),
        .createdOnUtc = optionalJsonText(j, "createdOnUtc"),
        .scheduledStartUtc = optionalJsonText(j, "scheduledStartUtc"),
        .startedUtc = optionalJsonText(j, "startedUtc"),
        .isScheduled = json::flag(j, {"isScheduled"}),
        .isLive = json::flag(j, {"isLive"}),
        .isEnded = json::flag(j, {"isEnded"}),
        .isExpired = json::flag(j, {"isExpired"}),
    };
}

} // namespace quorvel
