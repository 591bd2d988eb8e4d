#pragma once

#include <QDateTime>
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

    // `dueIso` read as a date and time; null when empty or not a date.
    QDateTime due() const;
    // Only the exact kind "signature".
    bool isSignature() const;

    static SharedTask fromJson(const QJsonObject& j);
};

} // namespace quorvel
