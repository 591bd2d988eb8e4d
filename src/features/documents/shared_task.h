#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// A task shared with the user.
struct SharedTask {
    QString kind;
    QString title;
    QString subtitle;
    QString status;
    QString dueIso;
    QString meetingId;

    static SharedTask fromJson(const QJsonObject& j);
};

} // namespace quorvel
