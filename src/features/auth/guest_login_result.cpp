/*
 * Copies a guest sign-in answer into text fields, of which the token and the meeting id alone
 * decide isSuccess.
 */
#include "features/auth/guest_login_result.h"

#include "core/util/json_read.h"

namespace quorvel {

GuestLoginResult GuestLoginResult::fromJson(const QJsonObject& j)
{
    return {
        .accessToken = json::text(j, {"accessToken"}),
        .meetingId = json::text(j, {"meetingId"}),
        .email = json::text(j, {"email"}),
        .name = json::text(j, {"name"}),
    };
}

} // namespace quorvel
