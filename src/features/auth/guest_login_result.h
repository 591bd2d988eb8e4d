#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// The server's answer to a guest's sign-in with the codes of an invitation e-mail.
struct GuestLoginResult {
    QString accessToken;
    QString meetingId;
    QString email;
    QString name;

    static GuestLoginResult fromJson(const QJsonObject& j);
    bool isSuccess() const { return !accessToken.isEmpty() && !meetingId.isEmpty(); }
};

} // namespace quorvel
