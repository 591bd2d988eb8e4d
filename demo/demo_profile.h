#pragma once

#include "demo_user.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace quorvel {

class DemoAccount;
class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// The demo organisation's profile and account-security routes, each member with their own state for
// the run: the profile photo (uploaded, served back, removed), the board identity of
// profile/identities.json, the signed-in and trusted devices (this computer, taken from the request's
// device headers, and those of profile/devices.json), two-step verification with its backup codes,
// and the password change.
class DemoProfile {
public:
    // Throws DemoServer::DataError when a profile file is unreadable. Registers its routes on `server`,
    // the device check-in among them (an erased device is asked to wipe itself at its next check-in).
    DemoProfile(const QDir& data, QList<DemoUser> users, TestOrgServer& server, DemoAccount& account);

private:
    struct Member {
        QByteArray photo;
        int photoVersion = 0;
        bool twoFactor = false;
        bool emailFallback = true;
        int codesTotal = 0;
        int codesRemaining = 0;
        // Ids of signed-in devices signed out or erased, and of trusted devices revoked.
        QHash<QString, QString> deviceStatus;
        QStringList revoked;
        bool othersSignedOut = false;
        bool wipeThisDevice = false;
    };

    const DemoUser* _user(const RecordedRequest& request) const;
    Member& _member(const DemoUser& user) { return _members[user.id]; }
    QJsonArray _myDevices(const DemoUser& user, const RecordedRequest& request);
    QJsonArray _trustedDevices(const DemoUser& user, const RecordedRequest& request);
    QJsonObject _identity(const QString& email) const;
    QStringList _newCodes(Member& member);

    QList<DemoUser> _users;
    TestOrgServer& _server;
    DemoAccount& _account;
    QJsonObject _identities; // by lower-case e-mail
    QJsonObject _devices;    // "mine" and "trusted" of every member
    QByteArray _checkin;     // the check-in answer when no wipe is due
    QHash<QString, Member> _members;
};

} // namespace quorvel
