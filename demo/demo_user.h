#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvel {

// A person who can sign in to the demo organisation (from users.json).
struct DemoUser {
    QString id;
    QString userName;
    QString fullName;
    QString email;
    QString password;
    QString token; // the bearer token the sign-in hands out
    // How a correct password sign-in goes: "" (at once), "approval" (this device must be approved
    // first) or "blocked" (this device is blocked).
    QString signIn;
    // For "approval": the pending approval's id and reference, and the e-mail code and backup code that
    // approve it on the spot.
    QString approvalId;
    QString approvalReference;
    QString emailCode;
    QString backupCode;

    static DemoUser fromJson(const QJsonObject& json);
    // Whether `name` (as typed at sign-in) names this user: the user name or the e-mail, any letter case.
    bool isNamed(const QString& name) const;
    // The "user" object of the sign-in answer.
    QJsonObject summaryJson() const;
};

// The member whose sign-in token `token` is, or null.
const DemoUser* demoUserWithToken(const QList<DemoUser>& users, const QString& token);

} // namespace quorvel
