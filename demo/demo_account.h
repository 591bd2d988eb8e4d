#pragma once

#include "demo_user.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// The demo organisation's account routes: sign-in (at once, after device approval, or refused for a
// blocked device), the device-approval steps, the password-reset request and guest sign-in with the
// invitations of account/guest_invitations.json.
//
// An approval user's device is approved on the second status check after each sign-in (about 8 seconds
// in the client), or at once with the user's e-mail code or backup code.
class DemoAccount {
public:
    using Handler = std::function<TestResponse(const RecordedRequest&)>;

    // Throws DemoServer::DataError when the invitations file is unreadable. The guests' tokens are
    // added to the server's accepted tokens.
    DemoAccount(const QDir& data, QList<DemoUser> users, TestOrgServer& server);

    // The handler that routes.json names `name`, or none.
    std::optional<Handler> handler(const QString& name);

    // The password of users.json always signs the user in, so a changed password never locks out the
    // next person trying the demo; a password changed in this run does too, until the server stops.
    bool acceptsPassword(const DemoUser& user, const QString& password) const;
    void changePassword(const QString& userId, const QString& password);

    TestResponse login(const RecordedRequest& request);
    TestResponse approvalStatus(const RecordedRequest& request);
    TestResponse requestEmailCode(const RecordedRequest& request);
    TestResponse verifyEmailCode(const RecordedRequest& request);
    TestResponse redeemBackupCode(const RecordedRequest& request);
    TestResponse forgotPassword(const RecordedRequest& request);
    TestResponse guestLogin(const RecordedRequest& request);

private:
    struct GuestInvitation {
        QString email;
        QString securityCode;
        QString passcode;
        QString name;
        QString meetingId;
        QString token;
    };

    const DemoUser* _approvalUser(const RecordedRequest& request) const;
    TestResponse _approved(const DemoUser& user) const;

    QList<DemoUser> _users;
    QList<GuestInvitation> _invitations;
    // Status checks answered since the approval user's last sign-in, by approval id.
    QHash<QString, int> _checks;
    // Passwords changed in this run, by user id.
    QHash<QString, QString> _changedPasswords;
};

} // namespace quorvel
