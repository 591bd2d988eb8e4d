#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace quorvel {

// A guest call planned for later, as the server lists it.
struct ScheduledCall {
    QString inviteId;
    QString title;
    QString pin;
    QString joinUrl;
    bool lobbyEnabled = false;
    std::optional<QDateTime> scheduledStartUtc; // in UTC
    int durationMinutes = 60;
    QString timeZoneId = QStringLiteral("UTC");
    bool isStarted = false;
    bool isLive = false;
    bool isEnded = false;
    int recipientCount = 0;
    QString agenda;

    // The start in the device's local time; none without a start.
    std::optional<QDateTime> localStart() const;

    static ScheduledCall fromJson(const QJsonObject& j);
    bool operator==(const ScheduledCall&) const = default;

    // The instant an ISO-8601 text names, in UTC: extended or basic form, a date alone (midnight),
    // date and time joined by "T" or a space, an optional fraction of a second, and "Z" or a numeric
    // offset (none: local time). Null and text that does not parse give none.
    static std::optional<QDateTime> _utc(const QJsonValue& value);
    // A JSON number's whole part, else the value's text read as a whole number, else `fallback`.
    static int _int(const QJsonValue& value, int fallback);
};

} // namespace quorvel
