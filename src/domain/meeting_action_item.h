#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace quorvel {

// One action item of a meeting, with its reminder, progress notes and the pack page it came from.
struct MeetingActionItem {
    QString id; // empty when the server sent none or the all-zero GUID
    QString text;
    QString assignedToName;
    QString assignedToEmail;
    QDateTime dueDate; // local time; null when none
    std::optional<int> reminderDaysBefore;
    QString status; // as sent; "Open" when missing or empty
    QString progressNotes;
    QString sourceAnnotationId;
    std::optional<int> sourcePageNo;

    static MeetingActionItem fromJson(const QJsonObject& j);
};

} // namespace quorvel
