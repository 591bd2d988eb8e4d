/*
 * Keeps one entry per trimmed address, filled through a provider subscription and replaced when
 * bytes arrive.
 */
#include "features/messaging/ui/chat_photo_cache.h"

#include "core/state/provider_scope.h"
#include "features/profile/profile_providers.h"

#include <QBuffer>
#include <QImageReader>

namespace quorvel {

ChatPhotoCache::ChatPhotoCache(ProviderScope& scope, QObject* parent) : QObject(parent), _scope(scope)
{
}

ChatPhotoCache::Picture ChatPhotoCache::picture(const QString& url)
{
    const QString key = url.trimmed();
    if (key.isEmpty())
        return {.loading = false, .pixmap = {}};
    if (auto it = _pictures.constFind(key); it != _pictures.constEnd())
        return *it;
    // The loading entry goes in before the subscription is queued, so repaints in the meantime
    // find it and do not subscribe again.
    _pictures.insert(key, Picture());
    QMetaObject::invokeMethod(
        this,
        [this, key] {
            _scope.watch(this, userPhotoBytesProvider(key),
                         [this, key](const AsyncValue<std::optional<QByteArray>>& bytes) {
                             // A reload that still has its earlier value goes on and keeps the
                             // picture; only a first load waits.
                             if (bytes.isLoading() && !bytes.hasValue())
                                 return;
                             const std::optional<QByteArray>* read = bytes.valueOrNull();
                             Picture decoded{.loading = false, .pixmap = {}};
                             if (read && *read && !(*read)->isEmpty())
                                 decoded.pixmap = decode(**read);
                             _pictures.insert(key, decoded);
                             Q_EMIT changed();
                         });
        },
        Qt::QueuedConnection);
    return Picture();
}

QPixmap ChatPhotoCache::decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The size is checked before any pixels are decoded. The 64-bit product matters: 50000 x 50000
    // is 2.5 billion, more than an int holds.
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPixels)
        return {};
    // Scales down only, keeping proportions: 2000 x 1000 becomes 520 x 260, while 300 x 200 stays
    // as it is.
    if (size.width() > kMaxWidth || size.height() > kMaxHeight)
        reader.setScaledSize(size.scaled(kMaxWidth, kMaxHeight, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

} // namespace quorvel
