#include "features/meetings/meeting_session.h"

#include "core/util/json_read.h"

namespace quorvel {

MeetingSession MeetingSession::fromJson(const QJsonObject& j)
{
    return {
        .sessionTitle = json::text(j, {"sessionTitle"}),
        .sessionStart = json::localDate(j, {"sessionStart"}),
        .locationOrLink = json::text(j, {"locationOrLink"}),
        .status = json::text(j, {"status"}),
    };
}

} // namespace quorvel
