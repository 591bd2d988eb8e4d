#pragma once

#include <QDir>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvel {

class TestOrgServer;

// The demo organisation's meeting-room displays: pairing with an administrator's code and each room's
// meetings of the day, from rooms/rooms.json. Meetings are placed around the moment of each request,
// so one of them is always running.
class DemoRooms {
public:
    // Throws DemoServer::DataError when rooms/rooms.json is there but unusable.
    DemoRooms(const QDir& data, TestOrgServer& server);

private:
    struct Room {
        QString pairingCode;
        QString accessToken;
        QString roomDeviceId;
        QJsonObject room;
        QList<QJsonObject> schedule;
    };

    const Room* _roomWithToken(const QString& token) const;
    QJsonObject _scheduleOf(const Room& room) const;

    QList<Room> _rooms;
};

} // namespace quorvel
