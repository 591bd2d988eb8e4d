/*
 * Builds one session from its JSON object, with the start read as a local date and the other
 * fields as shared text.
 */
#include "features/meetings/meeting_session.h"

#include "core/util/json_shared_text.h"

namespace quorvel {

MeetingSession MeetingSession::fromJson(const QJsonObject& j)
{
    return {
        .sessionTitle = json::sharedText(j, {"sessionTitle"}),
        .sessionStart = json::localDate(j, {"sessionStart"}),
        .locationOrLink = json::sharedText(j, {"locationOrLink"}),
        .status = json::sharedText(j, {"status"}),
    };
}

} // namespace quorvel
