/*
 * Reads one signature task from JSON and tells its state by comparing the status word without
 * regard to case. An empty status is stored as "Pending", so such a task counts as pending. A word
 * that none of the three tests knows makes all of them false.
 */
#include "domain/my_signature_task.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

MySignatureTask MySignatureTask::fromJson(const QJsonObject& j)
{
    const QString status = json::text(j, {"status"});
    // The meeting date and signing time stay text here and are not parsed.
    return {
        .id = json::text(j, {"id"}),
        .meetingId = json::text(j, {"meetingId"}),
        .meetingTitle = json::text(j, {"meetingTitle"}),
        .meetingDate = json::text(j, {"meetingDate"}),
        .mediaId = json::text(j, {"mediaId"}),
        .documentName = json::text(j, {"documentName"}),
        .pageNumber = static_cast<int>(json::integer(j, {"pageNumber"})),
        .isMinutes = json::flag(j, {"isMinutes"}, json::FlagText::TextIgnoringCase),
        .status = status.isEmpty() ? u"Pending"_s : status,
        .signedOn = json::text(j, {"signedOn"}),
        .signVersion = static_cast<int>(json::integer(j, {"signVersion"})),
    };
}

bool MySignatureTask::isPending() const
{
    return status.toLower() == "pending"_L1;
}

bool MySignatureTask::isSigned() const
{
    return status.toLower() == "signed"_L1;
}

bool MySignatureTask::isReopenRequested() const
{
    return status.toLower() == "reopenrequested"_L1;
}

} // namespace quorvel
