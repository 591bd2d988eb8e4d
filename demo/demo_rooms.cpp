/*
 * Loads the room displays from a data file at construction and answers two requests for them.
 * Pairing trades a code for the room's access token, and the schedule request then finds its room
 * by that token. The constructor alone fills the list of rooms; the handlers only read it.
 * Schedule times are worked out anew for each request, since the file holds offsets in minutes,
 * not dates.
 */
#include "demo_rooms.h"

#include "demo_server.h"
#include "org_server/test_org_server.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace quorvel {

DemoRooms::DemoRooms(const QDir& data, TestOrgServer& server)
{
    const QString path = data.filePath(u"rooms/rooms.json"_s);
    // Without the file there are no rooms, and neither route is registered.
    if (!QFileInfo::exists(path))
        return;
    const QString base = server.baseUrl().toString();
    for (const QJsonValue& value : readDemoJson(path).object().value(u"rooms"_s).toArray()) {
        const QJsonObject seed = value.toObject();
        Room room{
            .pairingCode = seed.value(u"pairingCode"_s).toString(),
            .accessToken = seed.value(u"accessToken"_s).toString(),
            .roomDeviceId = seed.value(u"roomDeviceId"_s).toString(),
            .room = seed.value(u"room"_s).toObject(),
            .schedule = {},
        };
        // An empty pairing code would match a request that sends none.
        if (room.pairingCode.isEmpty() || room.accessToken.isEmpty())
            throw DemoServer::DataError("rooms/rooms.json: every room needs a pairing code and a token");
        room.room[u"companyLogoUrl"_s] =
            room.room.value(u"companyLogoUrl"_s).toString().replace(u"{{baseUrl}}"_s, base);
        for (const QJsonValue& item : seed.value(u"schedule"_s).toArray())
            room.schedule.append(item.toObject());
        server.acceptToken(room.accessToken);
        _rooms.append(room);
    }

    server.route("POST", u"/api/room-devices/pair"_s, [this](const RecordedRequest& r) {
        const QString code = r.json().toObject().value(u"code"_s).toString().trimmed();
        for (const Room& room : std::as_const(_rooms)) {
            // Case does not matter, and pairing uses nothing up, so the same code works again.
            if (room.pairingCode.compare(code, Qt::CaseInsensitive) == 0)
                return TestResponse::json(QJsonObject{{u"accessToken"_s, room.accessToken},
                                                      {u"roomDeviceId"_s, room.roomDeviceId},
                                                      {u"room"_s, room.room}});
        }
        return TestResponse::json(
            QJsonObject{{u"message"_s, u"That pairing code is invalid or has expired."_s}}, 400);
    });
    server.route(
        "GET", u"/api/room/schedule"_s,
        [this](const RecordedRequest& r) {
            const Room* room = _roomWithToken(r.bearerToken());
            // A token the server accepts may still belong to no room, such as a signed-in
            // member's.
            if (!room)
                return TestResponse::json(QJsonObject{{u"message"_s, u"Not a room display."_s}}, 403);
            return TestResponse::json(_scheduleOf(*room));
        },
        TestOrgServer::Auth::Bearer);
}

// The result points into _rooms, which must therefore stay unchanged after construction; null when
// no room has the token.
const DemoRooms::Room* DemoRooms::_roomWithToken(const QString& token) const
{
    for (const Room& room : _rooms) {
        if (room.accessToken == token)
            return &room;
    }
    return nullptr;
}

QJsonObject DemoRooms::_scheduleOf(const Room& room) const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Whole quarter hours, as meetings are planned.
    const QDateTime anchor = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() / 900 * 900, Qt::UTC);
    QJsonArray items;
    for (const QJsonObject& seed : room.schedule) {
        // At 10:22 the anchor is 10:15, so a startMinutes of -15 with a duration of 45 gives 10:00
        // to 10:45, which is live. A start of 0 lasting at least 15 minutes is live whenever the
        // request comes.
        const QDateTime start = anchor.addSecs(qint64(seed.value(u"startMinutes"_s).toDouble()) * 60);
        QJsonObject item{{u"meetingId"_s, seed.value(u"meetingId"_s)},
                         {u"title"_s, seed.value(u"title"_s)},
                         {u"startsOn"_s, start.toString(Qt::ISODate)},
                         {u"status"_s, seed.value(u"status"_s)}};
        bool live = false;
        // Without a numeric duration the item gets no endsOn and is never live.
        if (const QJsonValue minutes = seed.value(u"durationMinutes"_s); minutes.isDouble()) {
            const QDateTime end = start.addSecs(qint64(minutes.toDouble()) * 60);
            item[u"endsOn"_s] = end.toString(Qt::ISODate);
            live = start <= now && now < end;
        }
        item[u"isLiveNow"_s] = live;
        items.append(item);
    }
    return {{u"room"_s, room.room}, {u"items"_s, items}};
}

} // namespace quorvel
