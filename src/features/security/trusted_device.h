#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace quorvel {

// A device the user's account trusts: sign-ins from it need no approval until the trust is withdrawn.
struct TrustedDevice {
    QString id;
    QString deviceName;
    QString operatingSystem;
    QString appVersion;
    QDateTime lastSeenOnUtc; // local time; null when missing or unreadable
    QString lastSeenIp;
    bool isCurrent = false;
    bool isRevoked = false;

    static TrustedDevice fromJson(const QJsonObject& j);
};

} // namespace quorvel
