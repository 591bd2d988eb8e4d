#include "core/storage/app_folders.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace quorvel {

namespace {

const QString kAppFolder = QStringLiteral("/Quorvel");

QString under(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location) + kAppFolder;
}

// In the shared temporary folder a fixed name could be taken first by another account; a fresh random
// name made owner-only in one step cannot.
QString randomPrivateFolder()
{
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quorvel-XXXXXX"));
    if (!folder.isValid())
        return {};
    // Lives as long as the process; sign-out empties what is in it.
    folder.setAutoRemove(false);
    return folder.path();
}

} // namespace

QString AppFolders::data()
{
    // The generic locations do not depend on the program's name, so a tool or test built from the same
    // library finds the same folders as the application.
    return under(QStandardPaths::GenericDataLocation);
}

QString AppFolders::cache()
{
    return under(QStandardPaths::GenericCacheLocation);
}

QString AppFolders::config()
{
    return under(QStandardPaths::GenericConfigLocation);
}

QString AppFolders::preferences()
{
    return config() + QStringLiteral("/preferences.ini");
}

QString AppFolders::httpCache()
{
    return cache() + QStringLiteral("/api_cache");
}

QString AppFolders::openedDocuments()
{
    return privateTemporary() + QStringLiteral("/opened_docs");
}

QString AppFolders::privateTemporary()
{
#ifndef Q_OS_WIN
    // Qt hands out the runtime folder only when it belongs to the user and is closed to others. (On
    // Windows that location is the home folder, so the per-user temporary folder serves there.)
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime + kAppFolder;
#endif
    static const QString folder = randomPrivateFolder();
    return folder;
}

} // namespace quorvel
