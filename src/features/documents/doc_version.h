#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace quorvel {

// One stored version of a library file.
struct DocVersion {
    // The version's own id: restoring and previewing that version use it.
    QString id;
    qint64 versionNumber = 0;
    bool isCurrent = false;
    QString status;
    QString uploader;
    // Local time; invalid when unknown.
    QDateTime uploadedOn;
    QString versionNotes;

    static DocVersion fromJson(const QJsonObject& j);
};

} // namespace quorvel
