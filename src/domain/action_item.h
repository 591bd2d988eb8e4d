#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvel {

// One action item of the user's conversations and meetings.
struct ActionItem {
    QString id;
    QString meetingId;
    QString meetingTitle;
    QString title;
    QString description;
    QString ownerName;
    QString ownerEmail;
    QString priority;
    QString riskLevel;
    QString status;
    QDateTime dueDate; // local time; null when none
    bool canEdit = true;

    static ActionItem fromJson(const QJsonObject& j);

    // Completed or cancelled, in any letter case.
    bool isDone() const;
};

// The user's action items as the list answer carries them.
struct ActionListResult {
    QList<ActionItem> items;

    static ActionListResult fromJson(const QJsonObject& j);
};

} // namespace quorvel
