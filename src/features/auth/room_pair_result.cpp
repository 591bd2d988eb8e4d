/*
 * Reads the answer of pairing a room display, taking the token from the top level and the room
 * from a nested object.
 */
#include "features/auth/room_pair_result.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

RoomInfo RoomInfo::fromJson(const QJsonObject& j)
{
    return {
        .roomProfileId = json::text(j, {"roomProfileId"}),
        .roomName = json::text(j, {"roomName"}),
        .companyName = json::text(j, {"companyName"}),
        .companyLogoUrl = json::text(j, {"companyLogoUrl"}),
    };
}

RoomPairResult RoomPairResult::fromJson(const QJsonObject& j)
{
    return {
        .accessToken = json::text(j, {"accessToken"}),
        .room = RoomInfo::fromJson(j.value("room"_L1).toObject()),
    };
}

} // namespace quorvel
