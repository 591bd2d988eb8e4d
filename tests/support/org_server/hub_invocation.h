#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace quorvel {

// A hub method call a client made (Invocation with or without an id, or a StreamInvocation).
struct HubInvocation {
    QString connectionId;
    QString target;
    QJsonArray arguments;
    QString invocationId; // empty for a non-blocking send
    QJsonObject message;  // the whole record as received
};

} // namespace quorvel
