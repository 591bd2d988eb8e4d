#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace quorvel {

// One entry of the audit trail of a library file or folder.
struct DocAudit {
    QString actionName;
    // Local time; invalid when unknown.
    QDateTime actionDateTime;
    QString performedByName;
    QString performedByEmail;

    static DocAudit fromJson(const QJsonObject& j);
};

} // namespace quorvel
