#pragma once

#include "features/auth/room_pair_result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace quorvel {

// One meeting in a room's day.
struct RoomScheduleItem {
    QString title;
    std::optional<QDateTime> startsOn; // local time
    std::optional<QDateTime> endsOn;   // local time
    QString status;                    // kept, not shown
    bool isLiveNow = false;            // only for a JSON true

    static RoomScheduleItem fromJson(const QJsonObject& j);
};

// What a room display shows: its room and the day's meetings in the server's order.
struct RoomSchedule {
    RoomInfo room;
    QList<RoomScheduleItem> items;

    static RoomSchedule fromJson(const QJsonObject& j);
};

} // namespace quorvel
