#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace quorvel {

// One historical version of an attachment of a meeting's pack.
struct AttachmentVersion {
    QString id; // the version's id
    QString mediaId;
    qint64 versionNumber = 0;
    bool isCurrent = false;
    QString fileName;
    QString uploadedByName;
    QString changeNote;
    QDateTime uploadedOn; // as the server wrote it (not converted); null when absent

    static AttachmentVersion fromJson(const QJsonObject& j);
};

} // namespace quorvel
