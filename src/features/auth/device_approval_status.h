#pragma once

#include "domain/user_summary.h"

#include <QJsonObject>
#include <QString>

namespace quorvel {

// The answer of every device-approval step. Anything but a 200 with a JSON object reads as pending.
struct DeviceApprovalStatus {
    QString status = QStringLiteral("Pending");
    QString accessToken;
    UserSummary user;

    static DeviceApprovalStatus fromJson(const QJsonObject& j);
    static DeviceApprovalStatus pending() { return {}; }
    bool isSuccess() const;
};

} // namespace quorvel
