#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace quorvel {

// The person behind a member or guest session; each text is empty when unknown.
struct UserSummary {
    QString id; // empty for a guest
    QString userName;
    QString fullName;
    QString email;

    static UserSummary fromJson(const QJsonObject& j);
    // A summary read from an object, or four empty texts for anything else.
    static UserSummary fromJsonValue(const QJsonValue& v);

    bool operator==(const UserSummary&) const = default;
};

} // namespace quorvel
