#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QString>

namespace quorvel {

class ProviderScope;

// The pictures a painted chat list needs: people's photos and pictures sent in a conversation, each
// read once per address through the shared photo download and decoded at most to a bounded size.
// Painting asks; the first ask subscribes on the next turn of the event loop (painting must not build
// a provider) and `changed` tells when a picture has arrived.
class ChatPhotoCache : public QObject {
    Q_OBJECT
public:
    // A picture with more pixels than this is not decoded: a small file can claim a huge image.
    static constexpr qint64 kMaxPixels = 40'000'000;
    // Pictures are kept no larger than this (twice the largest shown, for sharp high-density screens).
    static constexpr int kMaxWidth = 520;
    static constexpr int kMaxHeight = 440;

    struct Picture {
        bool loading = true;
        QPixmap pixmap;
    };

    ChatPhotoCache(ProviderScope& scope, QObject* parent);

    // The picture at `url`: loading until its bytes are read, then decoded or null (no bytes, not a
    // picture, too large). A blank address is no picture and never loads.
    Picture picture(const QString& url);
    // The photo of a person, null while loading or without one.
    QPixmap photo(const QString& url) { return picture(url).pixmap; }

    // Decodes `bytes` under the pixel cap, shrunk to fit the kept size; null when it cannot.
    static QPixmap decode(const QByteArray& bytes);

Q_SIGNALS:
    void changed();

private:
    ProviderScope& _scope;
    QHash<QString, Picture> _pictures;
};

} // namespace quorvel
