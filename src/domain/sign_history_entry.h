#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// One step in the life of a placeholder's signature.
struct SignHistoryEntry {
    int version = 0;
    // "signed", "reopenrequested", "reopenapproved", "reopenrejected" or "declined", in any case.
    QString action;
    QString actorName;
    QString note;
    QString occurredOn; // as the server sends it
    // The PNG signed at this step, base64; empty when none.
    QString signatureImageBase64;

    // Never fails.
    static SignHistoryEntry fromJson(const QJsonObject& j);
};

} // namespace quorvel
