#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// The organisation's meeting settings: who may use the laser pointer in a live meeting.
struct MeetingSettings {
    static constexpr const char* kPath = "/api/meeting-settings";
    static constexpr const char* kGroupName = "meeting";

    // "Disabled", "PresenterOnly", or anything else for the laser channel's own permission.
    QString laserPointer = QStringLiteral("Anyone");

    static MeetingSettings fromJson(const QJsonObject& j);

    bool operator==(const MeetingSettings&) const = default;
};

} // namespace quorvel
