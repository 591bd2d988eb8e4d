/*
 * Reads a device-approval answer into a record and judges success by the same rule as the member
 * sign-in.
 */
#include "features/auth/device_approval_status.h"

#include "core/util/json_read.h"
#include "features/auth/login_result.h"

using namespace Qt::StringLiterals;

namespace quorvel {

DeviceApprovalStatus DeviceApprovalStatus::fromJson(const QJsonObject& j)
{
    const QJsonValue status = json::value(j, {"status"});
    // An undefined status counts as still waiting, whereas LoginResult takes it as "Success"; any
    // other value goes through json::text.
    return {
        .status = status.isUndefined() ? u"Pending"_s : json::text(status),
        .accessToken = json::text(j, {"accessToken"}),
        .user = UserSummary::fromJsonValue(j.value("user"_L1)),
    };
}

bool DeviceApprovalStatus::isSuccess() const
{
    return isSuccessfulSignIn(status, accessToken);
}

} // namespace quorvel
