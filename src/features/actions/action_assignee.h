#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// A person an action can be assigned to: a user of the active-user directory, or a typed name.
struct ActionAssignee {
    QString name;
    QString email;

    static ActionAssignee fromJson(const QJsonObject& j);
};

} // namespace quorvel
