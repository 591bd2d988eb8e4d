#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvel {

// One row of the resolutions list, as the server describes it.
struct ResolutionItem {
    QString id;
    QString subject;
    // The deadline as the server words it.
    QString votingDeadlineLabel = QStringLiteral("No deadline");
    QString workspaceLabel = QStringLiteral("-");
    // The recorded decision value; "-" when none.
    QString decisionLabel = QStringLiteral("-");
    bool isCirculated = false;
    bool isClosed = false;
    bool isOverdue = false;
    // Shown as the server sent it.
    QString myVoteChoice;
    bool canVote = false;
    int documentsCount = 0;
    QString sourceMeetingId;
    QString sourceMeetingTitle;
    bool isFromMeeting = false;

    static ResolutionItem fromJson(const QJsonObject& j);
};

// The list answer: its items in server order.
struct ResolutionsResponse {
    QList<ResolutionItem> items;

    static ResolutionsResponse fromJson(const QJsonObject& j);
};

} // namespace quorvel
