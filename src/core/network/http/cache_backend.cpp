#include "core/network/http/cache_backend.h"

#include "core/platform/owner_only.h"
#include "core/storage/app_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <stdexcept>

namespace quorvel {

namespace {

// What a cache file held when this process last wrote it: its size and the fingerprint of the content
// it was made from, by the file's path (shared by every backend of the process).
struct KnownFile {
    qint64 size = -1;
    size_t fingerprint = 0;
};

QMutex& knownLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, KnownFile>& knownFiles()
{
    static QHash<QString, KnownFile> known;
    return known;
}

void remember(const QString& path, const KnownFile& file)
{
    const QMutexLocker locker(&knownLock());
    knownFiles().insert(path, file);
}

void forget(const QString& path)
{
    const QMutexLocker locker(&knownLock());
    knownFiles().remove(path);
}

void forgetFolder(const QString& folder)
{
    const QString prefix = folder + QLatin1Char('/');
    const QMutexLocker locker(&knownLock());
    knownFiles().removeIf([&](const auto& entry) { return entry.key().startsWith(prefix); });
}

} // namespace

CacheBackend::CacheBackend(QString folder) : _folder(std::move(folder))
{
}

QString CacheBackend::defaultFolder()
{
    return AppFolders::httpCache();
}

QString CacheBackend::_ensure()
{
    if (!_made) {
        if (!OwnerOnly::makeFolder(_folder))
            throw std::runtime_error("The cache folder cannot be made");
        _made = true;
    }
    return _folder;
}

bool CacheBackend::holds(const QString& name, size_t fingerprint) const
{
    const QString path = _folder + QLatin1Char('/') + name;
    KnownFile known;
    {
        const QMutexLocker locker(&knownLock());
        known = knownFiles().value(path);
    }
    return known.size >= 0 && known.fingerprint == fingerprint && QFileInfo(path).size() == known.size;
}

QCoro::Task<> CacheBackend::write(QString name, QByteArray bytes, size_t fingerprint)
{
    const QString path = _ensure() + QLatin1Char('/') + name;
    forget(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, OwnerOnly::kFile))
        throw std::runtime_error("The cache file cannot be written");
    if (file.write(bytes) == bytes.size() && file.flush())
        remember(path, {bytes.size(), fingerprint});
    co_return;
}

QCoro::Task<std::optional<QByteArray>> CacheBackend::read(QString name)
{
    const QString path = _ensure() + QLatin1Char('/') + name;
    // A stored copy is read when the server cannot be reached, and the reader may find it damaged:
    // the next answer is then written again whatever it is.
    forget(path);
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    co_return file.readAll();
}

QCoro::Task<> CacheBackend::remove(QString name)
{
    const QString path = _folder + QLatin1Char('/') + name;
    forget(path);
    QFile::remove(path);
    co_return;
}

QCoro::Task<> CacheBackend::clear()
{
    forgetFolder(_folder);
    QDir dir(_folder);
    if (!dir.exists())
        co_return;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
    co_return;
}

} // namespace quorvel
