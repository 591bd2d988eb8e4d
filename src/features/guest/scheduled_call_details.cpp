/*
 * Reads a scheduled call and its invitees from one JSON object, refusing a "recipients" that is no
 * list before the call itself is parsed.
 */
#include "features/guest/scheduled_call_details.h"

#include "core/util/json_read.h"

namespace quorvel {

std::optional<ScheduledCallDetails> ScheduledCallDetails::fromJson(const QJsonObject& j)
{
    const QJsonValue recipients = json::value(j, {"recipients"});
    if (!recipients.isUndefined() && !recipients.isArray())
        return std::nullopt;
    return ScheduledCallDetails{
        .call = ScheduledCall::fromJson(j),
        .recipients = json::objects(recipients, &ScheduledRecipient::fromJson),
    };
}

} // namespace quorvel
