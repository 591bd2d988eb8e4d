#pragma once

#include "features/meetings/approval_reviewer_status.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvel {

// One stage of a meeting's agenda-approval chain.
struct ApprovalStageStatus {
    qint64 stageOrder = 0;
    QString stageName;
    bool isCurrent = false;
    bool isSatisfied = false;
    QList<ApprovalReviewerStatus> reviewers;

    // Throws UnreadableAnswer when "reviewers" is neither a list nor null.
    static ApprovalStageStatus fromJson(const QJsonObject& j);
};

} // namespace quorvel
