#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// A person who shares meetings and tasks with the user.
struct SharedSource {
    QString id;
    QString name;
    QString email;

    static SharedSource fromJson(const QJsonObject& j);
};

} // namespace quorvel
