#pragma once

#include "core/offline/offline_words.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace quorvel {

// One queued change as read back, its request body decrypted.
struct QueuedChange {
    qint64 queueId = 0;
    QString meetingId;
    QString sessionKey;
    OfflineChangeType changeType = OfflineChangeType::annotationAdd;
    QString entityId;
    QString clientEntityId;
    QString payloadJson;
    QueuedStatus status = QueuedStatus::pending;
    QDateTime createdUtc;

    // The request body as a JSON object; an empty object when it is not one.
    QJsonObject payload() const;
};

} // namespace quorvel
