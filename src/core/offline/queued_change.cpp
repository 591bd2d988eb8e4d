/*
 * Parses payloadJson anew on each call, so keep the result when reading several fields.
 */
#include "core/offline/queued_change.h"

#include <QJsonDocument>

namespace quorvel {

QJsonObject QueuedChange::payload() const
{
    const QJsonDocument doc = QJsonDocument::fromJson(payloadJson.toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

} // namespace quorvel
