#include "core/network/http/cache_backend.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <stdexcept>

namespace quorvel {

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
    QFile file(_ensure() + QLatin1Char('/') + name);
    // Screens read the same answers again and again: an unchanged entry is not written again, which
    // spares the disk a write for most requests.
    if (file.size() == text.size() && file.open(QIODevice::ReadOnly) && file.readAll() == text)
        co_return;
    file.close();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("The cache file cannot be written");
    file.write(text);
    co_return;
}

QCoro::Task<std::optional<QString>> CacheBackend::read(QString name)
{
    QFile file(_ensure() + QLatin1Char('/') + name);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    co_return QString::fromUtf8(file.readAll());
}

QCoro::Task<> CacheBackend::clear()
{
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
