#pragma once

#include "core/network/http/http_fwd.h"
#include "core/util/ordered_json.h"
#include "features/auth/device_approval_status.h"
#include "features/auth/guest_login_result.h"
#include "features/auth/login_result.h"

#include <QCoroTask>
#include <memory>

namespace quorvel {

class DeviceIdentity;
class HttpClient;
class HttpClientException;
struct HttpResponse;

// The requests made before a session exists: member and guest sign-in, the password-reset request and
// the device-approval steps. Each answer becomes a plain record or an AuthException whose message the
// sign-in screens show as it is.
class AuthRepository {
public:
    static constexpr const char* kBlockedMessage =
        "This device has been blocked by your administrator. Please contact them to restore access.";

    AuthRepository(std::shared_ptr<HttpClient> client, std::shared_ptr<DeviceIdentity> identity);

    // Throws AuthException; failures other than the client's (the keyring) pass through.
    QCoro::Task<LoginResult> login(QString userName, QString password);
    // Throws AuthException; failures other than the client's pass through.
    QCoro::Task<GuestLoginResult> guestLogin(QString email, QString securityCode, QString passcode);
    // The HTTP status: 2xx accepted, 400 for an empty e-mail, 0 when the server could not be reached.
    QCoro::Task<int> forgotPassword(QString email);
    // The client's failures reach the caller unchanged.
    QCoro::Task<DeviceApprovalStatus> checkApprovalStatus(QString approvalId);
    QCoro::Task<bool> requestEmailOtp(QString approvalId);
    QCoro::Task<DeviceApprovalStatus> verifyEmailOtp(QString approvalId, QString code);
    QCoro::Task<DeviceApprovalStatus> redeemBackupCode(QString approvalId, QString backupCode);

    // The message of an answer that was not accepted.
    static QString _extractError(const HttpResponse& response);
    // The message of a failure of the HTTP client.
    static QString _describeDioError(const HttpClientException& error);
    // The guest sign-in's message for a failure of the HTTP client.
    static QString _describeGuestFailure(const HttpClientException& error);

    using DescribeClientFailure = QString (*)(const HttpClientException&);

private:
    QCoro::Task<DeviceApprovalStatus> _approvalPost(QString approvalId, QString step, JsonFields fields);
    static QString _approvalPath(const QString& approvalId, const QString& step);

    std::shared_ptr<HttpClient> _client;
    std::shared_ptr<DeviceIdentity> _identity;
};

} // namespace quorvel
