#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// A request to re-open a signed signature, offered to whoever may decide it.
struct SignatureReopenRequest {
    QString id; // the placeholder's id
    QString meetingId;
    QString meetingTitle;
    QString documentName;
    int pageNumber = 0;
    int signVersion = 0;
    QString requestedByName;
    QString requestedByEmail;
    QString reopenReason;

    // Never fails.
    static SignatureReopenRequest fromJson(const QJsonObject& j);
};

} // namespace quorvel
