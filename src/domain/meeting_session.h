#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace quorvel::json {
class ScannedObject;
}

namespace quorvel {

// One session day of a meeting.
struct MeetingSession {
    QString sessionTitle;
    QDateTime sessionStart; // local time; null when the server gave none
    QString locationOrLink;
    QString status; // the server's status word for the session

    static MeetingSession fromJson(const QJsonObject& j);
    static MeetingSession fromJson(const json::ScannedObject& j);
};

} // namespace quorvel
