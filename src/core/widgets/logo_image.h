#pragma once

#include "core/widgets/app_glyph.h"
#include "core/widgets/image_bytes_source.h"

#include <QPixmap>
#include <QWidget>
#include <functional>

namespace quorvel {

class ProviderScope;

// A logo fetched through `source` (the organisation's logos), fitted inside a tinted rounded square; until
// the image arrives, and when it never does, the fallback painter draws in its place.
class LogoImage : public QWidget {
    Q_OBJECT
public:
    using Fallback = std::function<void(QPainter&, const QRect&)>;

    // `address` may be empty: then only the fallback shows.
    LogoImage(ProviderScope& scope, const ImageBytesSource& source, const QString& address, int side,
              Fallback fallback, QWidget* parent = nullptr);

    bool hasImage() const { return !_image.isNull(); }
    QSize sizeHint() const override { return {_side, _side}; }

    // The tint behind the image.
    void setTint(const QColor& tint) { _tint = tint; }
    void setCornerRadius(double radius) { _radius = radius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _side;
    Fallback _fallback;
    QPixmap _image;
    QColor _tint;
    double _radius;
};

} // namespace quorvel
