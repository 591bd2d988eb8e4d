/*
 * Turns the JSON of a meeting's agenda approval into a value and answers yes-or-no questions about
 * its status word. The four checks compare against one fixed word each, so at most one of them is
 * true. For "None", or a word none of them knows, all four are false.
 */
#include "features/meetings/meeting_approval_status.h"

#include "core/util/json_read.h"
#include "features/meetings/approval_list.h"

using namespace Qt::StringLiterals;

namespace quorvel {

MeetingApprovalStatus MeetingApprovalStatus::fromJson(const QJsonObject& j)
{
    const QString approvalType = json::text(j, {"approvalType"});
    const QString status = json::text(j, {"status"});
    // Designated initialisers must follow the order in which the struct declares its fields, or
    // the code does not compile.
    return {
        .requiresApproval = json::flag(j, {"requiresApproval"}),
        .chainName = json::text(j, {"chainName"}),
        .approvalType = approvalType.isEmpty() ? u"Sequential"_s : approvalType,
        .status = status.isEmpty() ? u"None"_s : status,
        .canPublish = json::flag(j, {"canPublish"}),
        .canSubmit = json::flag(j, {"canSubmit"}),
        .isOrganiser = json::flag(j, {"isOrganiser"}),
        .myActionableDecisionId = json::text(j, {"myActionableDecisionId"}),
        .myActionableStageName = json::text(j, {"myActionableStageName"}),
        .submittedByName = json::text(j, {"submittedByName"}),
        .stages = approvalList(j, "stages", &ApprovalStageStatus::fromJson),
    };
}

// The match is exact and case-sensitive: "approved" gives false.
bool MeetingApprovalStatus::isApproved() const
{
    return status == "Approved"_L1;
}

bool MeetingApprovalStatus::isRejected() const
{
    return status == "Rejected"_L1;
}

bool MeetingApprovalStatus::isChangesRequested() const
{
    return status == "ChangesRequested"_L1;
}

bool MeetingApprovalStatus::isInProgress() const
{
    return status == "InProgress"_L1;
}

} // namespace quorvel
