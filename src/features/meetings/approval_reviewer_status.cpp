/*
 * Reads one reviewer of an approval stage from JSON, replacing an empty decision with "Pending" so
 * that code using the value need not handle an empty one.
 */
#include "features/meetings/approval_reviewer_status.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

ApprovalReviewerStatus ApprovalReviewerStatus::fromJson(const QJsonObject& j)
{
    const QString decision = json::text(j, {"decision"});
    return {
        .name = json::text(j, {"name"}),
        .email = json::text(j, {"email"}),
        .roleCode = json::text(j, {"roleCode"}),
        .decision = decision.isEmpty() ? u"Pending"_s : decision,
        .comment = json::text(j, {"comment"}),
    };
}

} // namespace quorvel
