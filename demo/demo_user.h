#pragma once

#include <QJsonObject>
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

    static DemoUser fromJson(const QJsonObject& json);
    // Whether `name` (as typed at sign-in) names this user: the user name or the e-mail, any letter case.
    bool isNamed(const QString& name) const;
    // The "user" object of the sign-in answer.
    QJsonObject summaryJson() const;
};

} // namespace quorvel
