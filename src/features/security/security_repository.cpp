/*
 * Carries the account-security requests: device lists, two-step verification and the password
 * change. Each method describes its request as a ServerCall and awaits it on the shared HTTP
 * client. Reads accept exactly 200 with a list or an object, while writes share one success rule
 * and one wording of failures through writeCall and codesCall. Nothing is cached here, so a caller
 * that wants the new state after a write has to read it again.
 */
#include "features/security/security_repository.h"

#include "core/network/http/http_client.h"
#include "core/util/path_seg.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Completes "Failed to ..." for both calls that hand out backup codes.
constexpr auto kTwoFaActionWords = "update two-step verification";

// The write check: 200 or 204, else the server's "message" when present and not null, else
// "Failed to <action words> (<status>).".
FailureText writeFailure(const QString& actionWords)
{
    // With "revoke the device" and a 500 answer without a message, the text is "Failed to revoke
    // the device (500).".
    return FailureText::serverMessageOr(u"Failed to "_s + actionWords,
                                        MessageRule{.keys = {MessageKey::message}});
}

// A write's description. Built outside the coroutines that await it, which hold only named
// descriptions: g++ 12 mishandles temporaries in the arguments of an awaited call.
ServerCall<> writeCall(const QByteArray& method, const QString& path, const QString& actionWords,
                       const QJsonValue& body)
{
    return {
        .method = method,
        .path = path,
        .body = body,
        .success = Success::ok200or204(),
        .failure = writeFailure(actionWords),
    };
}

// The two-step call that hands out new backup codes.
ServerCall<QStringList> codesCall(const QString& path)
{
    return {
        .method = "POST",
        .path = path,
        .body = QJsonObject(),
        .success = Success::ok200or204(),
        .failure = writeFailure(QString::fromLatin1(kTwoFaActionWords)),
        .read =
            [](const HttpResponse& r) {
                // An answer without a backupCodes array, or one that is no object at all, gives an
                // empty list and not an error.
                const QJsonValue codes = r.data.toObject().value("backupCodes"_L1);
                QStringList out;
                if (codes.isArray()) {
                    for (const QJsonValue& code : codes.toArray())
                        out.append(json::text(code));
                }
                return out;
            },
    };
}

} // namespace

SecurityRepository::SecurityRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<QList<TrustedDevice>> SecurityRepository::devices()
{
    const ServerCall<QList<TrustedDevice>> call{
        .path = u"/api/security/devices"_s,
        .success = Success::exactly200(AnswerBody::list),
        .otherwise = QList<TrustedDevice>(),
        .read = listOf(&TrustedDevice::fromJson),
    };
    // The description is a local of the coroutine, so it stays in place until the answer has
    // arrived.
    co_return co_await _http->call(call);
}

QCoro::Task<QList<MyDevice>> SecurityRepository::myDevices()
{
    const ServerCall<QList<MyDevice>> call{
        .path = u"/api/devices/mine"_s,
        .success = Success::exactly200(AnswerBody::list),
        .otherwise = QList<MyDevice>(),
        .read = listOf(&MyDevice::fromJson),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<TwoFaSettings> SecurityRepository::twoFa()
{
    const ServerCall<TwoFaSettings> call{
        .path = u"/api/security/2fa"_s,
        .success = Success::exactly200(AnswerBody::object),
        .otherwise = TwoFaSettings(),
        .read = objectOf(&TwoFaSettings::fromJson),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<> SecurityRepository::revokeDevice(QString deviceId)
{
    // The body is an undefined value here, where the POST calls without fields pass an empty
    // object.
    const ServerCall<> call = writeCall("DELETE", u"/api/security/devices/"_s + path::seg(deviceId),
                                        u"revoke the device"_s, QJsonValue(QJsonValue::Undefined));
    co_await _http->call(call);
}

QCoro::Task<> SecurityRepository::signOutOtherDevices()
{
    const ServerCall<> call = writeCall("POST", u"/api/security/devices/sign-out-others"_s,
                                        u"sign out other devices"_s, QJsonObject());
    co_await _http->call(call);
}

// Works on the /api/devices group that myDevices lists, whereas revokeDevice belongs to the
// /api/security/devices group that devices lists.
QCoro::Task<> SecurityRepository::signOutMyDevice(QString deviceId)
{
    const ServerCall<> call = writeCall("POST", u"/api/devices/"_s + path::seg(deviceId) + u"/sign-out"_s,
                                        u"sign out the device"_s, QJsonObject());
    co_await _http->call(call);
}

// Returning means that the server accepted the request. The erase itself is done by the target
// device once it learns of it, as DeviceSecurity does after a check-in.
QCoro::Task<> SecurityRepository::eraseMyDevice(QString deviceId)
{
    const ServerCall<> call = writeCall("POST", u"/api/devices/"_s + path::seg(deviceId) + u"/erase"_s,
                                        u"erase the device"_s, QJsonObject());
    co_await _http->call(call);
}

// The codes go straight to the caller and no copy is kept here; once they are dropped,
// regenerateBackupCodes is the way to get new ones.
QCoro::Task<QStringList> SecurityRepository::enableTwoFa()
{
    const ServerCall<QStringList> call = codesCall(u"/api/security/2fa/enable"_s);
    const QStringList codes = co_await _http->call(call);
    co_return codes;
}

QCoro::Task<QStringList> SecurityRepository::regenerateBackupCodes()
{
    const ServerCall<QStringList> call = codesCall(u"/api/security/2fa/backup-codes/regenerate"_s);
    const QStringList codes = co_await _http->call(call);
    co_return codes;
}

QCoro::Task<> SecurityRepository::disableTwoFa()
{
    const ServerCall<> call =
        writeCall("POST", u"/api/security/2fa/disable"_s, u"disable two-step verification"_s, QJsonObject());
    co_await _http->call(call);
}

// Sends the wanted state and not a toggle, so repeating a call asks for the same result.
QCoro::Task<> SecurityRepository::setFallbackEmail(bool enabled)
{
    QJsonObject body;
    body.insert(u"enabled"_s, enabled);
    const ServerCall<> call =
        writeCall("POST", u"/api/security/2fa/fallback-email"_s, u"update the email fallback"_s, body);
    co_await _http->call(call);
}

// Sends both passwords as given, without trimming. PasswordPolicy is not consulted and the saved
// biometric sign-in is not touched here; both are up to the caller.
QCoro::Task<> SecurityRepository::changePassword(QString currentPassword, QString newPassword)
{
    QJsonObject body;
    body.insert(u"currentPassword"_s, currentPassword);
    body.insert(u"newPassword"_s, newPassword);
    const ServerCall<> call =
        writeCall("POST", u"/api/account/change-password"_s, u"change your password"_s, body);
    co_await _http->call(call);
}

} // namespace quorvel
