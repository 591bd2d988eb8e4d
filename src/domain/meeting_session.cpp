/*
 * Reads one session through a single template, so that both JSON forms fill the same fields. The
 * status word is stored as read; MeetingInvitation::firstSessionWord() trims and lowers it for
 * comparing.
 */
#include "domain/meeting_session.h"

#include "core/util/json_scan.h"
#include "core/util/json_shared_text.h"

namespace quorvel {

namespace {

template <class Object> MeetingSession read(const Object& j)
{
    return {
        .sessionTitle = json::sharedText(j, {"sessionTitle"}),
        .sessionStart = json::localDate(j, {"sessionStart"}),
        .locationOrLink = json::sharedText(j, {"locationOrLink"}),
        .status = json::sharedText(j, {"status"}),
    };
}

} // namespace

MeetingSession MeetingSession::fromJson(const QJsonObject& j)
{
    return read(j);
}

MeetingSession MeetingSession::fromJson(const json::ScannedObject& j)
{
    return read(j);
}

} // namespace quorvel
