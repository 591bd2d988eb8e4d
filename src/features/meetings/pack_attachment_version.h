#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace quorvel {

// The current version of one attachment of a meeting's pack.
struct PackAttachmentVersion {
    QString mediaId;
    QString fileName;
    qint64 currentVersion = 0;   // only a JSON number counts
    QDateTime currentUploadedOn; // as the server wrote it (not converted); null when absent

    static PackAttachmentVersion fromJson(const QJsonObject& j);
};

} // namespace quorvel
