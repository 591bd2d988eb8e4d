/*
 * Reads one approval stage and its reviewers from JSON. An exception from `approvalList` is not
 * caught, so a malformed reviewer list fails the whole stage instead of yielding an empty one.
 */
#include "features/meetings/approval_stage_status.h"

#include "core/util/json_read.h"
#include "features/meetings/approval_list.h"

namespace quorvel {

ApprovalStageStatus ApprovalStageStatus::fromJson(const QJsonObject& j)
{
    return {
        .stageOrder = json::integer(j, {"stageOrder"}),
        .stageName = json::text(j, {"stageName"}),
        .isCurrent = json::flag(j, {"isCurrent"}),
        .isSatisfied = json::flag(j, {"isSatisfied"}),
        .reviewers = approvalList(j, "reviewers", &ApprovalReviewerStatus::fromJson),
    };
}

} // namespace quorvel
