#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// One of the user's own devices in a live meeting.
struct LiveDevice {
    QString sessionId;
    QString deviceName;
    bool isThisDevice = false;
    bool isController = false;

    static LiveDevice fromJson(const QJsonObject& j);
};

} // namespace quorvel
