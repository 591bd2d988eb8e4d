#pragma once

#include "features/security/my_device.h"
#include "features/security/trusted_device.h"
#include "features/security/two_fa_settings.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorvel {

class HttpClient;

// The account-security endpoints: trusted devices, signed-in devices with remote sign-out and erase,
// two-step verification and the password change. Reads give the empty value for any answer but a
// 200 of the expected shape; writes throw ServerRefusal with the server's "message" or "Failed to
// <action> (<status>).". Failures of the client itself pass through.
class SecurityRepository {
public:
    explicit SecurityRepository(std::shared_ptr<HttpClient> http);

    QCoro::Task<QList<TrustedDevice>> devices();
    QCoro::Task<QList<MyDevice>> myDevices();
    QCoro::Task<TwoFaSettings> twoFa();

    QCoro::Task<> revokeDevice(QString deviceId);
    QCoro::Task<> signOutOtherDevices();
    QCoro::Task<> signOutMyDevice(QString deviceId);
    QCoro::Task<> eraseMyDevice(QString deviceId);
    // The new backup codes, in order; empty when the answer has none. They are handed to the caller
    // only and never kept or logged.
    QCoro::Task<QStringList> enableTwoFa();
    QCoro::Task<QStringList> regenerateBackupCodes();
    QCoro::Task<> disableTwoFa();
    QCoro::Task<> setFallbackEmail(bool enabled);
    // The passwords travel only in the request's body.
    QCoro::Task<> changePassword(QString currentPassword, QString newPassword);

private:
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
