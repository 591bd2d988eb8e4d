#pragma once

#include "domain/user_summary.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace quorvel {

// The server's answer to a member's sign-in. Whether it opened a session, needs device approval or
// failed is for the caller to decide.
struct LoginResult {
    QString status; // "Success" when the answer had none
    QString accessToken;
    UserSummary user;
    std::optional<QString> pendingApprovalId;
    QString registrationRefNo;

    static LoginResult fromJson(const QJsonObject& j);
    bool isSuccess() const;
};

// True when `status` says success (any letter case) and a token came with it.
bool isSuccessfulSignIn(const QString& status, const QString& accessToken);

} // namespace quorvel
