#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// A person who shares meetings and tasks with the user.
struct SharedSource {
    QString id;
    QString name;
    QString email;

    // The trimmed name, or the trimmed e-mail when the name is blank.
    QString display() const;

    static SharedSource fromJson(const QJsonObject& j);
};

} // namespace quorvel
