#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// One folder of the document library.
struct DocFolder {
    QString id;
    QString name;
    qint64 childFolderCount = 0;
    qint64 fileCount = 0;
    QString companyId;

    static DocFolder fromJson(const QJsonObject& j);
};

} // namespace quorvel
