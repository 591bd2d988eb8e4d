#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace quorvel {

// One call of the member's call history. Read from camelCase keys only; the call's own id is not kept.
struct CallLogEntry {
    QString threadId;
    QString callerName;
    bool video = false;
    bool outgoing = false;
    bool missed = false;
    // Local time; the time of reading when the server gave none that parses.
    QDateTime startedUtc;
    std::optional<qint64> durationSeconds;

    static CallLogEntry fromJson(const QJsonObject& j, const QDateTime& now);
};

} // namespace quorvel
