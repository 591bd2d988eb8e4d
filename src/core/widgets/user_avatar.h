#pragma once

#include "core/widgets/image_bytes_source.h"

#include <QByteArray>
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace quorvel {

class ProviderScope;
class ProviderSubscription;

// A person's circular avatar: their photo when it can be loaded, else their initials. Every avatar of
// the same address shares one download (through `photos`, the directory's photos).
class UserAvatar : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // Circle colour; by default a tint that follows the theme.
        std::optional<QColor> background;
        // Initials colour; by default the brand blue.
        std::optional<QColor> foreground;
        // Initials size; by default 0.72 × radius.
        std::optional<double> fontSize;
        // Shown instead of those made from the name.
        QString initials;
    };

    UserAvatar(ProviderScope& scope, const ImageBytesSource& photos, const QString& photoUrl,
               const QString& name, double radius, Options options = {}, QWidget* parent = nullptr);

    void setPhotoUrl(const QString& photoUrl);
    void setName(const QString& name);
    // The letters shown without a photo.
    QString initials() const;
    // Whether the photo (rather than the initials) is shown.
    bool showsPhoto() const { return !_photo.isNull(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _subscribe(const QString& url);
    void _showBytes(const std::optional<QByteArray>* bytes);

    ProviderScope& _scope;
    const ImageBytesSource& _photos;
    QString _photoUrl;
    QString _name;
    double _radius;
    Options _options;
    QPixmap _photo;
    QPointer<ProviderSubscription> _subscription;
};

} // namespace quorvel
