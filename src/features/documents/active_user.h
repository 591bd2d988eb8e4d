#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// One entry of the directory of active users, who can be given access to library items.
struct ActiveUser {
    QString id;
    QString name;
    QString email;

    // The name, else the e-mail.
    QString label() const { return name.isEmpty() ? email : name; }

    static ActiveUser fromJson(const QJsonObject& j);
};

} // namespace quorvel
