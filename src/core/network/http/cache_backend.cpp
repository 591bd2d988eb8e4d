#include "core/network/http/cache_backend.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <stdexcept>

namespace quorvel {

namespace {

// What a cache file held when this process last wrote it or found it equal to an answer: its size and
// a digest of its text, by the file's path (shared by every backend of the process). Screens read the
// same answers again and again; an answer that matches what the file is known to hold is then
// recognised from the file's size alone instead of reading the file back on every request.
struct KnownText {
    qint64 size = -1;
    size_t digest = 0;
};

QMutex& knownLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, KnownText>& knownTexts()
{
    static QHash<QString, KnownText> known;
    return known;
}

KnownText knownTextOf(const QByteArray& text)
{
    return {text.size(), qHashBits(text.constData(), size_t(text.size()), 0x51ca7e)};
}

bool holdsKnown(const QString& path, const KnownText& text)
{
    const QMutexLocker locker(&knownLock());
    const auto it = knownTexts().constFind(path);
    return it != knownTexts().cend() && it->size == text.size && it->digest == text.digest;
}

void remember(const QString& path, const KnownText& text)
{
    const QMutexLocker locker(&knownLock());
    knownTexts().insert(path, text);
}

void forget(const QString& path)
{
    const QMutexLocker locker(&knownLock());
    knownTexts().remove(path);
}

void forgetFolder(const QString& folder)
{
    const QString prefix = folder + QLatin1Char('/');
    const QMutexLocker locker(&knownLock());
    knownTexts().removeIf([&](const auto& entry) { return entry.key().startsWith(prefix); });
}

} // namespace

CacheBackend::CacheBackend(QString folder) : _folder(std::move(folder))
{
}

QString CacheBackend::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/api_cache");
}

QString CacheBackend::_ensure()
{
    if (!_made) {
        if (!QDir().mkpath(_folder))
            throw std::runtime_error("The cache folder cannot be made");
        _made = true;
    }
    return _folder;
}

QCoro::Task<> CacheBackend::write(QString name, QByteArray text)
{
    const QString path = _ensure() + QLatin1Char('/') + name;
    QFile file(path);
    const KnownText written = knownTextOf(text);
    // Screens read the same answers again and again: an unchanged entry is not written again, which
    // spares the disk a write for most requests.
    if (file.size() == text.size()) {
        if (holdsKnown(path, written))
            co_return;
        if (file.open(QIODevice::ReadOnly) && file.readAll() == text) {
            remember(path, written);
            co_return;
        }
    }
    file.close();
    forget(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("The cache file cannot be written");
    if (file.write(text) == text.size() && file.flush())
        remember(path, written);
    co_return;
}

QCoro::Task<std::optional<QString>> CacheBackend::read(QString name)
{
    const QString path = _ensure() + QLatin1Char('/') + name;
    // A stored copy is read when the server cannot be reached, and the reader may find it damaged:
    // the next answer is then compared with the file itself again.
    forget(path);
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    co_return QString::fromUtf8(file.readAll());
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
