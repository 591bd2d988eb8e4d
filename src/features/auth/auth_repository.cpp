/*
 * Sends the sign-in, password reset and device approval requests and turns their answers into
 * results the controller and the screens can use. Small builder functions describe each request as
 * a ServerCall: its address, which answers count as success, how the body is read and what happens
 * otherwise. The two sign-ins run through a common wrapper that turns client failures into
 * AuthException with a sentence for the form. The approval steps put the device fingerprint in
 * front of their own fields.
 */
#include "features/auth/auth_repository.h"

#include "core/device/device_identity.h"
#include "core/errors/or_fallback.h"
#include "core/errors/server_failure.h"
#include "core/errors/user_error_message.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "core/network/http/status_group.h"
#include "core/util/json_read.h"
#include "core/util/path_seg.h"
#include "features/auth/auth_exception.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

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

// A sign-in whose failures of the client become AuthException with the sign-in form's own text.
template <class T>
QCoro::Task<T> signIn(HttpClient& client, ServerCall<T> call, AuthRepository::DescribeClientFailure describe)
{
    // Filled in the handler and thrown after it. An AuthException thrown by one of the refusal
    // functions is not caught here and reaches the caller as it is.
    std::optional<AuthException> clientFailure;
    try {
        co_return co_await client.call(call);
    } catch (const HttpClientException& e) {
        // Whether the client's exception carries a response decides the cause: a connection
        // time-out without one gives `unreachable`, a failure with a server's answer gives
        // `answer`.
        clientFailure.emplace(describe(e), false,
                              e.response() ? AuthException::Cause::answer
                                           : AuthException::Cause::unreachable);
    }
    // Reached only through the handler above, since success returns inside the try block; the
    // optional is therefore set.
    throw *clientFailure;
}

// A refusal that names this device as blocked.
void refuseBlockedDevice(const HttpResponse& r)
{
    // Other 403 answers return from here without an exception and are not reported as a blocked
    // device. For a blocked one the server's own message is preferred to the built-in one.
    if (r.data.isObject() && json::text(r.data.toObject(), {"code"}) == "device_blocked"_L1)
        throw AuthException(
            serverMessage(r.data).value_or(QString::fromLatin1(AuthRepository::kBlockedMessage)), true);
}

// Serves both 400 and 401, so the guest is not told which of the entered values was wrong.
void refuseInvitation(const HttpResponse&)
{
    throw AuthException(
        u"Invalid or expired invitation. Check the security code and passcode from your invitation email, and that you selected the right organisation."_s);
}

void refuseGuestsHere(const HttpResponse&)
{
    throw AuthException(
        u"Guest sign-in isn't available on this organisation. Check that you selected the right organisation."_s);
}

// The calls are built outside the coroutines: g++ 12 mishandles aggregates built inside them.
ServerCall<LoginResult> loginCall(const JsonFields& fields)
{
    ServerCall<LoginResult> call = postCall<LoginResult>(u"/api/account/login"_s, fields);
    call.success = Success::exactly200(AnswerBody::object);
    // The 403 entry is the only place where a sign-in is marked as blocked; `_extractError` words
    // the general refusal without that mark.
    call.refuseFor = {{403, &refuseBlockedDevice}};
    call.refuse = [](const HttpResponse& r) { throw AuthException(AuthRepository::_extractError(r)); };
    call.read = objectOf(&LoginResult::fromJson);
    return call;
}

ServerCall<GuestLoginResult> guestLoginCall(const JsonFields& fields)
{
    ServerCall<GuestLoginResult> call = postCall<GuestLoginResult>(u"/api/account/guest-login"_s, fields);
    call.success = Success::exactly200(AnswerBody::object);
    // Guest refusals use fixed sentences throughout; the server's text is not shown, unlike in the
    // member sign-in.
    call.refuseFor = {{400, &refuseInvitation}, {401, &refuseInvitation}, {404, &refuseGuestsHere}};
    call.refuse = [](const HttpResponse&) { throw AuthException(kGuestRetry); };
    call.read = objectOf(&GuestLoginResult::fromJson);
    return call;
}

// An approval step's answer: the approval's state, or still pending when the answer says nothing usable.
ServerCall<DeviceApprovalStatus> approvalCall(QString path, const JsonFields& fields)
{
    ServerCall<DeviceApprovalStatus> call = postCall<DeviceApprovalStatus>(std::move(path), fields);
    call.success = Success::exactly200(AnswerBody::object);
    // Keeps an unusable answer from ending the approval: the caller sees "pending" and can ask
    // again.
    call.otherwise = DeviceApprovalStatus::pending();
    call.read = objectOf(&DeviceApprovalStatus::fromJson);
    return call;
}

ServerCall<bool> emailOtpCall(QString path, const JsonFields& fields)
{
    ServerCall<bool> call = postCall<bool>(std::move(path), fields);
    // The answer's body is not looked at. A 200 or 204 means the code was requested, and other
    // statuses give false.
    call.success = Success::ok200or204();
    call.otherwise = false;
    call.read = [](const HttpResponse&) { return true; };
    return call;
}

// Servers of an earlier generation take the request at their own address.
ServerCall<int> forgotPasswordCall(const JsonFields& fields)
{
    ServerCall<int> call = postCall<int>(u"/api/account/forgot-password"_s, fields);
    call.olderPath = u"/Account/ForgetPassword"_s;
    // Every status counts as success so that the number itself comes back, a 400 as 400 for
    // example, instead of an exception.
    call.success = Success::anyStatus();
    call.read = [](const HttpResponse& r) { return r.status; };
    return call;
}

} // namespace

AuthRepository::AuthRepository(std::shared_ptr<HttpClient> client, std::shared_ptr<DeviceIdentity> identity)
    : _client(std::move(client))
    , _identity(std::move(identity))
{
}

// Sends the user name and password as they are given; trimming the name is up to the caller, and
// AuthController does it.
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
    co_return co_await signIn(*_client, loginCall(body), &_describeDioError);
}

QString AuthRepository::_extractError(const HttpResponse& response)
{
    // A plain-text answer is the message as it comes, when it is short enough to be one.
    if (response.data.isString()) {
        // An empty text or one of `kSignInPlainTextLength` characters or more, such as a whole
        // error page, is passed over for the general refusal text.
        const QString body = response.data.toString();
        if (!body.isEmpty() && body.size() < kSignInPlainTextLength)
            return body;
    }
    // Takes the first usable field of the answer; with none, a status of 500 reads "Login failed
    // (500).".
    return kLoginRefused.text(response);
}

// Words the failures of the member sign-in. Time-outs while connecting are grouped with connection
// errors, since in both the server was not reached; time-outs while sending or receiving are told
// apart as a slow server.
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
        // `userErrorMessage` takes an exception pointer, so the error is copied into one here.
        return userErrorMessage(std::make_exception_ptr(error));
    }
}

// The guest counterpart of `_describeDioError`. It speaks of the organisation, and it words
// certificate failures and bad responses itself instead of leaving them to the general text.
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
        // Only a fault on the server's side is blamed on the server; other statuses get the
        // neutral request to try again.
        if (StatusGroup::serverFault().contains(error.status()))
            return u"The server had a problem signing you in. Please try again in a moment."_s;
        return kGuestRetry;
    default:
        return u"We couldn't reach the organisation to sign you in. Please try again."_s;
    }
}

// All three values are trimmed, so blanks picked up when copying them from the invitation do no
// harm.
QCoro::Task<GuestLoginResult> AuthRepository::guestLogin(QString email, QString securityCode,
                                                         QString passcode)
{
    const JsonFields body{
        {u"email"_s, email.trimmed()},
        {u"securityCode"_s, securityCode.trimmed()},
        {u"passcode"_s, passcode.trimmed()},
    };
    co_return co_await signIn(*_client, guestLoginCall(body), &_describeGuestFailure);
}

// Returns an HTTP status, or 0, which is no valid status, when the call itself fails.
QCoro::Task<int> AuthRepository::forgotPassword(QString email)
{
    const QString trimmed = email.trimmed();
    // A blank address is answered like a refused request, with 400, and nothing is sent.
    if (trimmed.isEmpty())
        co_return 400;
    JsonFields body;
    body.append({u"email"_s, trimmed});
    // Only the status matters: the screen words each one itself.
    co_return co_await orFallback(_client->call(forgotPasswordCall(body)), 0);
}

// `step` brings its own leading slash: the id "42" with "/status" gives
// "/api/account/device-approvals/42/status".
QString AuthRepository::_approvalPath(const QString& approvalId, const QString& step)
{
    return u"/api/account/device-approvals/"_s + path::seg(approvalId) + step;
}

// The common part of the three steps that answer with an approval status. `fields` is a copy, so
// adding to it leaves the caller's list alone.
QCoro::Task<DeviceApprovalStatus> AuthRepository::_approvalPost(QString approvalId, QString step,
                                                                JsonFields fields)
{
    const QString fingerprint = co_await _identity->fingerprint();
    // Put in front because the order of the fields is kept in the JSON: verifying a code sends
    // `deviceFingerprint` first, then `code`.
    fields.prepend({u"deviceFingerprint"_s, fingerprint});
    const ServerCall<DeviceApprovalStatus> call = approvalCall(_approvalPath(approvalId, step), fields);
    co_return co_await _client->call(call);
}

// Sends the fingerprint alone. A success answer carries the user and the token that
// `AuthController::applyApprovalStatus` needs to open the session.
QCoro::Task<DeviceApprovalStatus> AuthRepository::checkApprovalStatus(QString approvalId)
{
    co_return co_await _approvalPost(approvalId, u"/status"_s, JsonFields());
}

// Builds its request without `_approvalPost` because the answer is only yes or no, not an approval
// status.
QCoro::Task<bool> AuthRepository::requestEmailOtp(QString approvalId)
{
    const QString fingerprint = co_await _identity->fingerprint();
    JsonFields body;
    body.append({u"deviceFingerprint"_s, fingerprint});
    const ServerCall<bool> call = emailOtpCall(_approvalPath(approvalId, u"/email-otp"_s), body);
    co_return co_await _client->call(call);
}

// The code goes out as it was given, without trimming.
QCoro::Task<DeviceApprovalStatus> AuthRepository::verifyEmailOtp(QString approvalId, QString code)
{
    JsonFields fields;
    fields.append({u"code"_s, code});
    co_return co_await _approvalPost(approvalId, u"/email-otp/verify"_s, fields);
}

// Works like `verifyEmailOtp` with another address and field, and returns the same kind of status,
// so callers can treat both answers alike.
QCoro::Task<DeviceApprovalStatus> AuthRepository::redeemBackupCode(QString approvalId, QString backupCode)
{
    JsonFields fields;
    fields.append({u"backupCode"_s, backupCode});
    co_return co_await _approvalPost(approvalId, u"/backup-code"_s, fields);
}

} // namespace quorvel
