/*
 * Builds demo users from JSON and finds them again by typed name or by token, comparing against
 * the fields as fromJson stored them.
 */
#include "demo_user.h"

using namespace Qt::StringLiterals;

namespace quorvel {

DemoUser DemoUser::fromJson(const QJsonObject& json)
{
    // A missing or non-string value becomes an empty string, so leaving out signIn means the plain
    // sign-in.
    return {
        .id = json.value(u"id"_s).toString(),
        .userName = json.value(u"userName"_s).toString(),
        .fullName = json.value(u"fullName"_s).toString(),
        .email = json.value(u"email"_s).toString(),
        .password = json.value(u"password"_s).toString(),
        .token = json.value(u"token"_s).toString(),
        .signIn = json.value(u"signIn"_s).toString(),
        .approvalId = json.value(u"approvalId"_s).toString(),
        .approvalReference = json.value(u"approvalReference"_s).toString(),
        .emailCode = json.value(u"emailCode"_s).toString(),
        .backupCode = json.value(u"backupCode"_s).toString(),
    };
}

bool DemoUser::isNamed(const QString& name) const
{
    const QString typed = name.trimmed();
    // Without the empty check, blank input would match a user who has no email.
    return !typed.isEmpty() && (typed.compare(userName, Qt::CaseInsensitive) == 0 ||
                                typed.compare(email, Qt::CaseInsensitive) == 0);
}

// Leaves out the password, token and codes.
QJsonObject DemoUser::summaryJson() const
{
    return {{u"id"_s, id}, {u"userName"_s, userName}, {u"fullName"_s, fullName}, {u"email"_s, email}};
}

const DemoUser* demoUserWithToken(const QList<DemoUser>& users, const QString& token)
{
    // The result points into the caller's list and lasts only while that list is unchanged.
    for (const DemoUser& user : users) {
        if (user.token == token)
            return &user;
    }
    return nullptr;
}

} // namespace quorvel
