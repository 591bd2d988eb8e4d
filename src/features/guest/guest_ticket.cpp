/*
 * Reads a guest's ticket from JSON and judges admission: fromJson fills the fields, and admitted()
 * later tests status and token together.
 */
#include "features/guest/guest_ticket.h"

#include "features/guest/optional_json_text.h"
#include "features/guest/scheduled_call.h"

namespace quorvel {

bool GuestTicket::admitted() const
{
    // An admitted status with a missing or empty token gives false, so the status alone is not
    // enough.
    return status == QLatin1String("admitted") && token && !token->isEmpty();
}

GuestTicket GuestTicket::fromJson(const QJsonObject& j)
{
    return {
        .status = json::text(j, {"status"}),
        .ticketId = json::text(j, {"ticketId"}),
        .token = optionalJsonText(j, "token"),
        .url = optionalJsonText(j, "url"),
        .roomName = optionalJsonText(j, "roomName"),
        .displayName = optionalJsonText(j, "displayName"),
        .startsAtUtc = ScheduledCall::_utc(json::value(j, {"startsAtUtc"})),
        .serverNowUtc = ScheduledCall::_utc(json::value(j, {"serverNowUtc"})),
    };
}

} // namespace quorvel
