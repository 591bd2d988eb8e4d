#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace quorvel {

// One of the user's signed-in device registrations, which the user can sign out or erase remotely.
struct MyDevice {
    QString id;
    QString deviceName;
    QString platform;
    // The last characters of the device's fingerprint.
    QString fingerprintTail;
    QDateTime lastSeenUtc; // local time; null when missing or unreadable
    QString status;

    static MyDevice fromJson(const QJsonObject& j);
};

} // namespace quorvel
