/*
 * Reads a member's sign-in answer and holds the success rule that DeviceApprovalStatus shares.
 */
#include "features/auth/login_result.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

LoginResult LoginResult::fromJson(const QJsonObject& j)
{
    const QJsonValue pending = json::value(j, {"pendingApprovalId"});
    const QJsonValue status = json::value(j, {"status"});
    return {
        .status = status.isUndefined() ? u"Success"_s : json::text(status),
        .accessToken = json::text(j, {"accessToken"}),
        .user = UserSummary::fromJsonValue(j.value("user"_L1)),
        .pendingApprovalId =
            pending.isUndefined() ? std::nullopt : std::optional<QString>(json::text(pending)),
        .registrationRefNo = json::text(j, {"registrationRefNo"}),
    };
}

bool LoginResult::isSuccess() const
{
    return isSuccessfulSignIn(status, accessToken);
}

bool isSuccessfulSignIn(const QString& status, const QString& accessToken)
{
    return status.compare("success"_L1, Qt::CaseInsensitive) == 0 && !accessToken.isEmpty();
}

} // namespace quorvel
