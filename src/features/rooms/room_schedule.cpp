#include "features/rooms/room_schedule.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A time the server may leave out; none when it is missing or does not parse.
std::optional<QDateTime> roomScheduleTime(const QJsonObject& j, const char* key)
{
    const QDateTime t = json::localDate(j, {key});
    if (!t.isValid())
        return std::nullopt;
    return t;
}

} // namespace

RoomScheduleItem RoomScheduleItem::fromJson(const QJsonObject& j)
{
    return {
        .title = json::text(j, {"title"}),
        .startsOn = roomScheduleTime(j, "startsOn"),
        .endsOn = roomScheduleTime(j, "endsOn"),
        .status = json::text(j, {"status"}),
        .isLiveNow = json::flag(j, {"isLiveNow"}, json::FlagText::JsonTrueOnly),
    };
}

RoomSchedule RoomSchedule::fromJson(const QJsonObject& j)
{
    return {
        .room = RoomInfo::fromJson(j.value("room"_L1).toObject()),
        .items = json::objects(j, {"items"}, &RoomScheduleItem::fromJson),
    };
}

} // namespace quorvel
