#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

// One document of a review room. It begins on `startPage` of the room's review pack (one PDF for the
// whole room) and covers `pageCount` pages there.
struct ReviewRoomDocument {
    QString id;
    // The id of the underlying stored document.
    QString documentArchiveId;
    QString title;
    QString fileName;
    // The document's own status.
    QString reviewStatus;
    int startPage = 1;
    int pageCount = 1;
    bool reviewedCopyAvailable = false;

    // The title, or the file name when the title is empty.
    QString displayTitle() const;

    // Keys in camelCase only; integers from JSON numbers only.
    static ReviewRoomDocument fromJson(const QJsonObject& j);
};

// One review-room task of the user: the room, the user's reviewer id and overall status in it, the
// stored decision note, due date, progress and the room's documents.
struct ReviewRoomTask {
    QString roomId;
    QString roomTitle;
    // "ForReview", "ForApproval" or "ForSignOff", compared exactly.
    QString purpose;
    QString reviewerId;
    QString decisionNote;
    // Local time; null when absent or unreadable.
    QDateTime dueDate;
    bool isOverdue = false;
    QString reviewerStatus;
    int completionPercent = 0;
    int documentsCount = 0;
    QList<ReviewRoomDocument> documents;
    QStringList workspaces;

    static ReviewRoomTask fromJson(const QJsonObject& j);
    // A whole answer: a bare list, or the first of "items", "tasks" and "data" that is not null (which
    // must then be a list: anything else throws UnreadableAnswer). Other answers give no tasks.
    static QList<ReviewRoomTask> listFrom(const QJsonValue& answer);
};

} // namespace quorvel
