#pragma once

#include <QJsonObject>

namespace quorvel {

// The account's two-step verification: on or off, the e-mail code fallback and the backup codes left.
struct TwoFaSettings {
    bool twoFactorEnabled = false;
    bool fallbackEmailEnabled = false;
    qint64 backupCodesRemaining = 0;
    qint64 backupCodesTotal = 0;

    static TwoFaSettings fromJson(const QJsonObject& j);
};

} // namespace quorvel
