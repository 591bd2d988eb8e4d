/*
 * Builds a roster entry from JSON, accepting several spellings of a key, and works out whether
 * that person is in the meeting. fromJson() leaves this last question to presence(), which can
 * also be asked alone about a raw entry.
 */
#include "features/live/live_participant.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

bool presenceHas(const QString& text, std::initializer_list<QLatin1StringView> words)
{
    for (QLatin1StringView word : words) {
        if (text.contains(word))
            return true;
    }
    return false;
}

} // namespace

LiveParticipant LiveParticipant::fromJson(const QJsonObject& j)
{
    const QString role = json::text(j, {"roleName", "role"});
    return {
        .sessionId = json::firstNonEmptyText(j, {"id", "participantSessionId"}),
        .name = json::text(j, {"participantName", "name", "displayName"}),
        .email = json::text(j, {"participantEmail", "email"}),
        .role = role.isEmpty() ? u"Member"_s : role,
        .isMuted = json::flag(json::value(j, {"isMuted", "IsMuted"})),
        .isHandRaised = json::flag(json::value(j, {"isHandRaised", "IsHandRaised"})),
        .connected = presence(j),
        .hasRequestedToPresent =
            json::flag(json::value(j, {"hasRequestedToPresent", "HasRequestedToPresent"})),
    };
}

bool LiveParticipant::presence(const QJsonObject& j)
{
    // One true flag settles it. A false or missing flag does not, and the status text is asked
    // next.
    if (json::flag(j.value("isConnected"_L1)) || json::flag(j.value("joined"_L1)))
        return true;
    const QString status = json::text(j, {"presenceStatus"}).toLower();
    if (status.isEmpty())
        return true;
    // Must come before the words of presence: "not joined" also contains "join" and would
    // otherwise count as connected.
    if (presenceHas(status, {"left"_L1, "invited"_L1, "notjoined"_L1, "not joined"_L1, "removed"_L1}))
        return false;
    return presenceHas(status, {"join"_L1, "connect"_L1, "online"_L1, "live"_L1});
}

} // namespace quorvel
