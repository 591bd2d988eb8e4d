#pragma once

#include "core/errors/unreadable_answer.h"
#include "features/meetings/approval_stage_status.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvel {

// The state of a meeting's agenda-approval chain.
struct MeetingApprovalStatus {
    bool requiresApproval = false;
    QString chainName;
    QString approvalType; // "Sequential" or "Parallel"; "Sequential" when the server gives none
    QString status;       // "None", "InProgress", "Approved", "ChangesRequested" or "Rejected"
    bool canPublish = false;
    bool canSubmit = false;
    bool isOrganiser = false;
    QString myActionableDecisionId; // the decision the user can take now
    QString myActionableStageName;
    QString submittedByName;
    QList<ApprovalStageStatus> stages;

    // Throws UnreadableAnswer when "stages" or a stage's "reviewers" is neither a list nor null.
    static MeetingApprovalStatus fromJson(const QJsonObject& j);

    bool isApproved() const;
    bool isRejected() const;
    bool isChangesRequested() const;
    bool isInProgress() const;
    bool hasMyAction() const { return !myActionableDecisionId.isEmpty(); }
};

} // namespace quorvel
