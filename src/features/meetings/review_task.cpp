#include "features/meetings/review_task.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

ReviewTask ReviewTask::fromJson(const QJsonObject& j)
{
    const QString title = json::text(j, {"meetingTitle"});
    return {
        .meetingId = json::text(j, {"meetingId"}),
        .meetingTitle = title.isEmpty() ? u"Meeting"_s : title,
        .meetingCode = json::text(j, {"meetingCode"}),
        .myRole = json::text(j, {"myRole"}),
        .status = json::text(j, {"status"}),
        .chainName = json::text(j, {"chainName"}),
        .stageName = json::text(j, {"stageName"}),
        .packVersion = json::integer(j, {"packVersion"}),
        .submittedByName = json::text(j, {"submittedByName"}),
        .myActionableDecisionId = json::text(j, {"myActionableDecisionId"}),
        .myDecision = json::text(j, {"myDecision"}),
    };
}

bool ReviewTask::isOrganiser() const
{
    return myRole.toLower() == "organiser"_L1;
}

} // namespace quorvel
