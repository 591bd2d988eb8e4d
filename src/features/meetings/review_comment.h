#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace quorvel {

// One agenda-review comment; a reply names its parent.
struct ReviewComment {
    QString id;
    QString parentId; // empty for a top-level comment
    QString authorName;
    QString authorRole;
    QString body;
    QString visibility; // "Shared" (also when the server gives none) or "Private"
    qint64 packVersion = 0;
    bool isMine = false;
    QDateTime createdOn; // local time; null when absent

    static ReviewComment fromJson(const QJsonObject& j);

    bool isShared() const;
};

} // namespace quorvel
