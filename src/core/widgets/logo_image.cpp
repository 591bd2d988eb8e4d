/*
 * Watches the bytes of one image and paints either the decoded image or the fallback. The watch
 * callback replaces the stored pixmap and asks for a repaint; a null pixmap is the single sign,
 * for painting and for hasImage(), that there is no image to show.
 */
#include "core/widgets/logo_image.h"

#include "core/state/provider_scope.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

// A share of the side, taken off at each edge: a side of 50 gives an inset of 7 and a box of 36
// for the image.
constexpr double kImageInset = 0.14;

} // namespace

LogoImage::LogoImage(ProviderScope& scope, const ImageBytesSource& source, const QString& address, int side,
                     Fallback fallback, QWidget* parent)
    : QWidget(parent)
    , _side(side)
    , _fallback(std::move(fallback))
    , _tint(Qt::transparent)
    , _radius(side * 0.26)
{
    setFixedSize(side, side);
    // A blank address starts no watch, so the pixmap stays null and the fallback remains.
    if (address.trimmed().isEmpty())
        return;
    scope.watch(this, source(address), [this](const AsyncValue<std::optional<QByteArray>>& v) {
        // Two levels can be empty: the pointer while there is no value, and the optional when the
        // value holds no bytes. Either way, or when decoding fails, a null pixmap replaces the
        // earlier image and the fallback returns.
        const std::optional<QByteArray>* bytes = v.valueOrNull();
        QPixmap image;
        if (bytes && *bytes)
            image.loadFromData(**bytes);
        _image = image;
        update();
    });
}

void LogoImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath square;
    square.addRoundedRect(QRectF(rect()), _radius, _radius);
    painter.setClipPath(square);
    if (_image.isNull()) {
        if (_fallback)
            _fallback(painter, rect());
        return;
    }
    painter.fillPath(square, _tint);
    const double inset = _side * kImageInset;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Scales to fit without distortion: a 200 by 100 image in a box of 36 becomes 36 by 18, then
    // is centred.
    const QSizeF fitted = QSizeF(_image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    painter.drawPixmap(target, _image, QRectF(_image.rect()));
}

} // namespace quorvel
