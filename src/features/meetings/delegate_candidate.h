#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// A member to whom the user may delegate attendance.
struct DelegateCandidate {
    QString email;
    QString name;
    QString role;

    static DelegateCandidate fromJson(const QJsonObject& j);
};

} // namespace quorvel
