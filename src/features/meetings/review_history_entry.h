#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace quorvel {

// One entry of a meeting's agenda-review timeline.
struct ReviewHistoryEntry {
    QString action;
    QString description;
    QString actorName;
    QDateTime occurredOn; // local time; null when absent

    static ReviewHistoryEntry fromJson(const QJsonObject& j);
};

} // namespace quorvel
