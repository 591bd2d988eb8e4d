/*
 * Answers the account requests of a demo server, such as sign-in, device approval, forgotten
 * password and guest sign-in, from users passed in and invitations read from disk. The server side
 * asks handler() for a callable by name, and each callable runs one member function on this
 * object. A sign-in that needs approval resets a per-approval counter, which the later status
 * checks advance until the access token is handed out. Email and backup codes are a second way to
 * the same answer, and they leave that counter alone. Changed passwords and counters live in
 * memory only.
 */
#include "demo_account.h"

#include "demo_server.h"
#include "org_server/test_org_server.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kTokenLifetimeSeconds = 24 * 60 * 60;
// The check that finds the device approved: the first answers "Pending".
constexpr int kApprovedOnCheck = 2;

TestResponse message(const QString& text, int status)
{
    return TestResponse::json(QJsonObject{{u"message"_s, text}}, status);
}

// A body that is not an object, a missing key and a value that is not a string all come back as an
// empty string, so a code sent as a JSON number reads as empty.
QString field(const RecordedRequest& request, const QString& key)
{
    return request.json().toObject().value(key).toString().trimmed();
}

} // namespace

// Without the invitations file there are simply no guests, whereas a file that exists but cannot
// be opened throws. Text that does not parse as JSON yields an empty array, and so no guests
// either.
DemoAccount::DemoAccount(const QDir& data, QList<DemoUser> users, TestOrgServer& server)
    : _users(std::move(users))
{
    const QString path = data.filePath(u"account/guest_invitations.json"_s);
    if (!QFile::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DemoServer::DataError("Cannot read " + path.toStdString());
    const QJsonArray invitations =
        QJsonDocument::fromJson(file.readAll()).object().value(u"invitations"_s).toArray();
    for (const QJsonValue& value : invitations) {
        const QJsonObject j = value.toObject();
        GuestInvitation invitation{
            .email = j.value(u"email"_s).toString(),
            .securityCode = j.value(u"securityCode"_s).toString(),
            .passcode = j.value(u"passcode"_s).toString(),
            .name = j.value(u"name"_s).toString(),
            .meetingId = j.value(u"meetingId"_s).toString(),
            .token = j.value(u"token"_s).toString(),
        };
        // Checked before the token is registered, so an incomplete entry is not accepted by the
        // server. guestLogin returns both values to the client.
        if (invitation.token.isEmpty() || invitation.meetingId.isEmpty())
            throw DemoServer::DataError(
                "guest_invitations.json: every invitation needs a token and a meeting");
        // guestLogin hands this token out later, so the server has to know it by then.
        server.acceptToken(invitation.token);
        _invitations.append(invitation);
    }
}

// Returns nullopt for an unknown name, leaving the caller to decide what that means. The callable
// holds a plain pointer to this object, so the account must outlive every handler taken from it.
std::optional<DemoAccount::Handler> DemoAccount::handler(const QString& name)
{
    using Member = TestResponse (DemoAccount::*)(const RecordedRequest&);
    // The table is built once and shared by all instances, which works because it stores unbound
    // member pointers; the object is bound in the lambda below.
    static const QHash<QString, Member> handlers{
        {u"login"_s, &DemoAccount::login},
        {u"deviceApprovalStatus"_s, &DemoAccount::approvalStatus},
        {u"deviceApprovalEmailCode"_s, &DemoAccount::requestEmailCode},
        {u"deviceApprovalVerifyEmailCode"_s, &DemoAccount::verifyEmailCode},
        {u"deviceApprovalBackupCode"_s, &DemoAccount::redeemBackupCode},
        {u"forgotPassword"_s, &DemoAccount::forgotPassword},
        {u"guestLogin"_s, &DemoAccount::guestLogin},
    };
    const auto it = handlers.constFind(name);
    if (it == handlers.constEnd())
        return std::nullopt;
    const Member member = *it;
    return Handler([this, member](const RecordedRequest& r) { return (this->*member)(r); });
}

bool DemoAccount::acceptsPassword(const DemoUser& user, const QString& password) const
{
    // Needed because value() below gives an empty string for a user with no changed password,
    // which an empty input would equal.
    if (password.isEmpty())
        return false;
    return user.password == password || _changedPasswords.value(user.id) == password;
}

void DemoAccount::changePassword(const QString& userId, const QString& password)
{
    // Keyed by user id, so a second change replaces the first.
    _changedPasswords.insert(userId, password);
}

TestResponse DemoAccount::login(const RecordedRequest& request)
{
    const QJsonObject body = request.json().toObject();
    const QString userName = body.value(u"userName"_s).toString();
    const QString password = body.value(u"password"_s).toString();
    // The name is trimmed only for this emptiness test; the matching below gets it as typed.
    if (userName.trimmed().isEmpty() || password.isEmpty())
        return message(u"Enter your user name and password."_s, 400);
    for (const DemoUser& user : std::as_const(_users)) {
        // Name and password are checked before the sign-in kind, so a blocked or approval account
        // with a wrong password gets the same 401 as an unknown name.
        if (!user.isNamed(userName) || !acceptsPassword(user, password))
            continue;
        if (user.signIn == u"blocked"_s) {
            return TestResponse::json(
                QJsonObject{{u"code"_s, u"device_blocked"_s},
                            {u"message"_s,
                             u"This device was blocked by Northwind Holdings' IT team on 2 December "
                             "2026."_s}},
                403);
        }
        if (user.signIn == u"approval"_s) {
            // Starts the count again on each sign-in, so the next status check answers "Pending"
            // even if an earlier round was approved. No token is sent at this stage.
            _checks.insert(user.approvalId, 0);
            return TestResponse::json(QJsonObject{{u"status"_s, u"NeedsDeviceApproval"_s},
                                                  {u"pendingApprovalId"_s, user.approvalId},
                                                  {u"registrationRefNo"_s, user.approvalReference}});
        }
        return TestResponse::json(QJsonObject{{u"status"_s, u"Success"_s},
                                              {u"accessToken"_s, user.token},
                                              {u"expiresInSeconds"_s, kTokenLifetimeSeconds},
                                              {u"user"_s, user.summaryJson()}});
    }
    return message(u"The user name or password is incorrect."_s, 401);
}

// The pointer refers to an element of _users, so it is valid only while that list stays unchanged.
// Null means that no user who signs in by approval has this id.
const DemoUser* DemoAccount::_approvalUser(const RecordedRequest& request) const
{
    const QString id = request.params.value(u"id"_s);
    for (const DemoUser& user : _users) {
        if (user.signIn == u"approval"_s && user.approvalId == id)
            return &user;
    }
    return nullptr;
}

TestResponse DemoAccount::_approved(const DemoUser& user) const
{
    return TestResponse::json(QJsonObject{{u"status"_s, u"Success"_s},
                                          {u"accessToken"_s, user.token},
                                          {u"expiresInSeconds"_s, kTokenLifetimeSeconds},
                                          {u"user"_s, user.summaryJson()}});
}

TestResponse DemoAccount::approvalStatus(const RecordedRequest& request)
{
    const DemoUser* user = _approvalUser(request);
    if (!user)
        return message(u"No such approval request."_s, 404);
    // A missing entry starts at 0, so checks also count without a sign-in before them. The first
    // makes 1 and answers "Pending", the second makes 2 and is approved, as are later ones until
    // login resets the count.
    const int checks = ++_checks[user->approvalId];
    if (checks >= kApprovedOnCheck)
        return _approved(*user);
    return TestResponse::json(QJsonObject{{u"status"_s, u"Pending"_s}});
}

TestResponse DemoAccount::requestEmailCode(const RecordedRequest& request)
{
    if (!_approvalUser(request))
        return message(u"No such approval request."_s, 404);
    return TestResponse::empty(204);
}

TestResponse DemoAccount::verifyEmailCode(const RecordedRequest& request)
{
    const DemoUser* user = _approvalUser(request);
    if (!user)
        return message(u"No such approval request."_s, 404);
    // The trimmed code must match exactly, including case. A wrong one answers "Pending" rather
    // than an error, so the client stays in the approval step and may try again.
    if (field(request, u"code"_s) == user->emailCode)
        return _approved(*user);
    return TestResponse::json(QJsonObject{{u"status"_s, u"Pending"_s}});
}

TestResponse DemoAccount::redeemBackupCode(const RecordedRequest& request)
{
    const DemoUser* user = _approvalUser(request);
    if (!user)
        return message(u"No such approval request."_s, 404);
    // Unlike the email code, the backup code matches in any case, so "ab12" equals "AB12".
    if (field(request, u"backupCode"_s).compare(user->backupCode, Qt::CaseInsensitive) == 0)
        return _approved(*user);
    return TestResponse::json(QJsonObject{{u"status"_s, u"Pending"_s}});
}

TestResponse DemoAccount::forgotPassword(const RecordedRequest& request)
{
    // The same answer for every address, so the request tells nobody which accounts exist.
    if (field(request, u"email"_s).isEmpty())
        return message(u"Enter an email address."_s, 400);
    return message(u"If an account exists for that email, a reset link has been sent."_s, 200);
}

TestResponse DemoAccount::guestLogin(const RecordedRequest& request)
{
    const QString email = field(request, u"email"_s);
    const QString securityCode = field(request, u"securityCode"_s);
    const QString passcode = field(request, u"passcode"_s);
    for (const GuestInvitation& invitation : std::as_const(_invitations)) {
        // All three values must belong to the same invitation. Case is ignored for the email only,
        // and the answer carries the email as the invitation spells it, not as it was typed.
        if (email.compare(invitation.email, Qt::CaseInsensitive) == 0 &&
            securityCode == invitation.securityCode && passcode == invitation.passcode) {
            return TestResponse::json(QJsonObject{{u"accessToken"_s, invitation.token},
                                                  {u"meetingId"_s, invitation.meetingId},
                                                  {u"email"_s, invitation.email},
                                                  {u"name"_s, invitation.name}});
        }
    }
    return message(u"The invitation was not found or has expired."_s, 401);
}

} // namespace quorvel
