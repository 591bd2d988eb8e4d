#include "core/platform/owner_only.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorvel {

bool OwnerOnly::makeFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    if (!makeFolder(QFileInfo(clean).absolutePath()))
        return false;
    // Another task or process may make it in between; what counts is that it is there.
    return QDir().mkdir(clean, kFolder) || QFileInfo(clean).isDir();
}

bool OwnerOnly::makeFile(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kFile))
        return true;
    return QFileInfo(path).isFile();
}

} // namespace quorvel
