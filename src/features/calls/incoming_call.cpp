/*
 * Turns the JSON of an incoming-call notice into an IncomingCall, field by field.
 */
#include "features/calls/incoming_call.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

IncomingCall IncomingCall::fromMap(const QJsonObject& payload)
{
    bool counted = false;
    // " 3 " is trimmed and gives 3; "2.5" does not parse, leaves counted false and ends as 0.
    const int members = json::text(payload, {"memberCount"}).trimmed().toInt(&counted);
    return {
        .callId = json::text(payload, {"callId"}),
        .threadId = json::text(payload, {"threadId"}),
        .callerName = json::text(payload, {"callerName"}),
        .video = json::flag(payload, {"video"}),
        .memberCount = counted ? members : 0,
        .callerPhoto = json::text(payload, {"callerPhoto"}),
    };
}

} // namespace quorvel
