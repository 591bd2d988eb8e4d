/*
 * Reads a call notice's id out of its JSON payload.
 */
#include "features/calls/call_event.h"

#include "core/util/json_read.h"

namespace quorvel {

QString CallEvent::callId() const
{
    return json::text(payload, {"callId"});
}

} // namespace quorvel
