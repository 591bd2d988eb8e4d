#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// The room a paired display belongs to.
struct RoomInfo {
    QString roomProfileId;
    QString roomName;
    QString companyName;
    QString companyLogoUrl;

    static RoomInfo fromJson(const QJsonObject& j);
};

// The answer of pairing a room display, which opens the display's session.
struct RoomPairResult {
    QString accessToken;
    RoomInfo room;

    static RoomPairResult fromJson(const QJsonObject& j);
};

} // namespace quorvel
