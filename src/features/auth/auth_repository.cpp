#include "features/auth/auth_repository.h"

#include "core/device/device_identity.h"
#include "core/errors/server_failure.h"
#include "core/errors/user_error_message.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "core/util/json_read.h"
#include "core/util/path_seg.h"
#include "features/auth/auth_exception.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kMaxPlainMessage = 399;

const QString kGuestRetry = u"We couldn't complete guest sign-in. Please try again."_s;

// A refused sign-in: the server's message (a present but blank "message" is not passed over for
// "error"), else "Login failed (<status>).".
const FailureText kLoginRefused = FailureText::serverMessageOr(
    u"Login failed"_s, {.keys = {MessageKey::message, MessageKey::error, MessageKey::title}});

// Every request of this repository posts its fields as JSON in the order servers read them.
template <class T> ServerCall<T> postCall(QString path, const JsonFields& fields)
{
    return {.method = "POST", .path = std::move(path), .jsonText = orderedJsonObject(fields)};
}

// The calls are built outside the coroutines: g++ 12 mishandles aggregates built inside them.
ServerCall<LoginResult> loginCall(const JsonFields& fields)
{
    ServerCall<LoginResult> call = postCall<LoginResult>(u"/api/account/login"_s, fields);
    call.success = Success::exactly200(AnswerBody::object);
    call.refuse = [](const HttpResponse& r) {
        if (r.status == 403 && r.data.isObject() &&
            json::text(r.data.toObject(), {"code"}) == "device_blocked"_L1) {
            throw AuthException(
                serverMessage(r.data).value_or(QString::fromLatin1(AuthRepository::kBlockedMessage)), true);
        }
        throw AuthException(AuthRepository::_extractError(r));
    };
    call.read = objectOf(&LoginResult::fromJson);
    return call;
}

ServerCall<GuestLoginResult> guestLoginCall(const JsonFields& fields)
{
    ServerCall<GuestLoginResult> call = postCall<GuestLoginResult>(u"/api/account/guest-login"_s, fields);
    call.success = Success::exactly200(AnswerBody::object);
    call.refuse = [](const HttpResponse& r) {
        if (r.status == 400 || r.status == 401)
            throw AuthException(
                u"Invalid or expired invitation. Check the security code and passcode from your invitation email, and that you selected the right organisation."_s);
        if (r.status == 404)
            throw AuthException(
                u"Guest sign-in isn't available on this organisation. Check that you selected the right organisation."_s);
        throw AuthException(kGuestRetry);
    };
    call.read = objectOf(&GuestLoginResult::fromJson);
    return call;
}

// An approval step's answer: the approval's state, or still pending when the answer says nothing usable.
ServerCall<DeviceApprovalStatus> approvalCall(QString path, const JsonFields& fields)
{
    ServerCall<DeviceApprovalStatus> call = postCall<DeviceApprovalStatus>(std::move(path), fields);
    call.success = Success::exactly200(AnswerBody::object);
    call.otherwise = DeviceApprovalStatus::pending();
    call.read = objectOf(&DeviceApprovalStatus::fromJson);
    return call;
}

ServerCall<bool> emailOtpCall(QString path, const JsonFields& fields)
{
    ServerCall<bool> call = postCall<bool>(std::move(path), fields);
    call.success = Success::ok200or204();
    call.otherwise = false;
    call.read = [](const HttpResponse&) { return true; };
    return call;
}

} // namespace

AuthRepository::AuthRepository(std::shared_ptr<HttpClient> client, std::shared_ptr<DeviceIdentity> identity)
    : _client(std::move(client))
    , _identity(std::move(identity))
{
}

QCoro::Task<HttpResponse> AuthRepository::_signInSend(HttpRequest request, DescribeClientFailure describe)
{
    std::optional<HttpResponse> answer;
    std::optional<AuthException> clientFailure;
    try {
        answer = co_await _client->send(std::move(request));
    } catch (const HttpClientException& e) {
        clientFailure.emplace(describe(e), false,
                              e.response() ? AuthException::Cause::answer
                                           : AuthException::Cause::unreachable);
    }
    if (clientFailure)
        throw *clientFailure;
    co_return std::move(*answer);
}

QCoro::Task<LoginResult> AuthRepository::login(QString userName, QString password)
{
    const QString fingerprint = co_await _identity->fingerprint();
    const QString deviceName = co_await _identity->resolveDeviceName();
    const JsonFields body{
        {u"userName"_s, userName},
        {u"password"_s, password},
        {u"deviceFingerprint"_s, fingerprint},
        {u"deviceName"_s, deviceName},
        {u"deviceType"_s, 1},
        {u"operatingSystem"_s, u"windows"_s},
        {u"appVersion"_s, QString::fromLatin1(DeviceIdentity::kAppVersion)},
    };
    const ServerCall<LoginResult> call = loginCall(body);
    const HttpResponse r = co_await _signInSend(_client->requestOf(call), &_describeDioError);
    co_return call.outcome(r);
}

QString AuthRepository::_extractError(const HttpResponse& response)
{
    // A plain-text answer is the message as it comes, when it is short enough to be one.
    if (response.data.isString()) {
        const QString body = response.data.toString();
        if (!body.isEmpty() && body.size() <= kMaxPlainMessage)
            return body;
    }
    return kLoginRefused.text(response);
}

QString AuthRepository::_describeDioError(const HttpClientException& error)
{
    switch (error.kind()) {
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::connectionError:
        return u"Could not reach the server. Check the API URL and that Vesk.Api is running."_s;
    case HttpErrorKind::sendTimeout:
    case HttpErrorKind::receiveTimeout:
        return u"The server took too long to respond."_s;
    default:
        return userErrorMessage(std::make_exception_ptr(error));
    }
}

QString AuthRepository::_describeGuestFailure(const HttpClientException& error)
{
    switch (error.kind()) {
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::connectionError:
        return u"Can't reach the organisation. Check your internet connection and that the organisation address is correct."_s;
    case HttpErrorKind::sendTimeout:
    case HttpErrorKind::receiveTimeout:
        return u"The organisation server took too long to respond. Please try again."_s;
    case HttpErrorKind::badCertificate:
        return u"Couldn't establish a secure connection to the organisation."_s;
    case HttpErrorKind::badResponse:
        if (error.status() >= 500)
            return u"The server had a problem signing you in. Please try again in a moment."_s;
        return kGuestRetry;
    default:
        return u"We couldn't reach the organisation to sign you in. Please try again."_s;
    }
}

QCoro::Task<GuestLoginResult> AuthRepository::guestLogin(QString email, QString securityCode,
                                                         QString passcode)
{
    const JsonFields body{
        {u"email"_s, email.trimmed()},
        {u"securityCode"_s, securityCode.trimmed()},
        {u"passcode"_s, passcode.trimmed()},
    };
    const ServerCall<GuestLoginResult> call = guestLoginCall(body);
    const HttpResponse r = co_await _signInSend(_client->requestOf(call), &_describeGuestFailure);
    co_return call.outcome(r);
}

QCoro::Task<int> AuthRepository::forgotPassword(QString email)
{
    const QString trimmed = email.trimmed();
    if (trimmed.isEmpty())
        co_return 400;
    JsonFields body;
    body.append({u"email"_s, trimmed});
    // Only the status matters: the screen words each one itself.
    const ServerCall<> current = postCall<NoResult>(u"/api/account/forgot-password"_s, body);
    const ServerCall<> earlier = postCall<NoResult>(u"/Account/ForgetPassword"_s, body);
    int status = 0;
    bool unreachable = false;
    try {
        status = (co_await _client->send(_client->requestOf(current))).status;
        if (status == 404)
            status = (co_await _client->send(_client->requestOf(earlier))).status;
    } catch (const HttpClientException&) {
        unreachable = true;
    }
    co_return unreachable ? 0 : status;
}

QString AuthRepository::_approvalPath(const QString& approvalId, const QString& step)
{
    return u"/api/account/device-approvals/"_s + path::seg(approvalId) + step;
}

QCoro::Task<DeviceApprovalStatus> AuthRepository::_approvalPost(QString approvalId, QString step,
                                                                JsonFields fields)
{
    const QString fingerprint = co_await _identity->fingerprint();
    fields.prepend({u"deviceFingerprint"_s, fingerprint});
    const ServerCall<DeviceApprovalStatus> call = approvalCall(_approvalPath(approvalId, step), fields);
    co_return co_await _client->call(call);
}

QCoro::Task<DeviceApprovalStatus> AuthRepository::checkApprovalStatus(QString approvalId)
{
    co_return co_await _approvalPost(approvalId, u"/status"_s, JsonFields());
}

QCoro::Task<bool> AuthRepository::requestEmailOtp(QString approvalId)
{
    const QString fingerprint = co_await _identity->fingerprint();
    JsonFields body;
    body.append({u"deviceFingerprint"_s, fingerprint});
    const ServerCall<bool> call = emailOtpCall(_approvalPath(approvalId, u"/email-otp"_s), body);
    co_return co_await _client->call(call);
}

QCoro::Task<DeviceApprovalStatus> AuthRepository::verifyEmailOtp(QString approvalId, QString code)
{
    JsonFields fields;
    fields.append({u"code"_s, code});
    co_return co_await _approvalPost(approvalId, u"/email-otp/verify"_s, fields);
}

QCoro::Task<DeviceApprovalStatus> AuthRepository::redeemBackupCode(QString approvalId, QString backupCode)
{
    JsonFields fields;
    fields.append({u"backupCode"_s, backupCode});
    co_return co_await _approvalPost(approvalId, u"/backup-code"_s, fields);
}

} // namespace quorvel
