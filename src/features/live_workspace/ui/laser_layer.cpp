/*
 * Paints laser pointers over a document and turns the user's mouse input into one of them.
 * Positions travel as fractions of the layer's size and become pixels only when painted. The mouse
 * handlers go through `_emit`, which reports to the service and remembers the own position. Both
 * the service's `changed` signal and an own move ask for a repaint, which draws from the service's
 * current pointers.
 */
#include "features/live_workspace/ui/laser_layer.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A Gaussian blur of an image's alpha-premultiplied pixels, one axis at a time.
QImage laserBlurred(const QImage& source, double sigma)
{
    // Three sigmas hold nearly all of the curve's weight: sigma 6 gives radius 18 and 37 weights.
    // Sigma must be above zero, as it is a divisor below.
    const int radius = int(std::ceil(sigma * 3));
    QList<double> kernel(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
    // Scaled to a sum of 1, the weights leave an evenly coloured area as it was.
    for (double& k : kernel)
        k /= sum;
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Pass 0 blurs along x, pass 1 blurs that result along y. This equals a square kernel at less
    // cost: with 37 weights, 74 samples a pixel instead of 1369. Each pass needs its own output
    // image, because neighbours still have to be read unblurred on that axis.
    for (int pass = 0; pass < 2; ++pass) {
        QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                double a = 0, r = 0, g = 0, b = 0;
                for (int i = -radius; i <= radius; ++i) {
                    // Samples beyond the border repeat the edge pixel, so the index stays valid
                    // and the weights still sum to 1.
                    const int sx = pass == 0 ? std::clamp(x + i, 0, image.width() - 1) : x;
                    const int sy = pass == 1 ? std::clamp(y + i, 0, image.height() - 1) : y;
                    const QRgb p = image.pixel(sx, sy);
                    const double k = kernel[i + radius];
                    a += qAlpha(p) * k;
                    r += qRed(p) * k;
                    g += qGreen(p) * k;
                    b += qBlue(p) * k;
                }
                // Adding 0.5 rounds to nearest. All four channels share the same weights, so no
                // colour exceeds alpha, as the premultiplied format requires.
                out.setPixel(x, y, qRgba(int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a + 0.5)));
            }
        }
        image = out;
    }
    return image;
}

} // namespace

LaserLabelPlace LaserPainter::labelPlace(QPointF centre, QSizeF textSize, double width)
{
    // The text goes right of and above the dot, and each axis flips on its own. For a dot at (100,
    // 50) and a 40 by 14 text it starts at (112, 24) and needs 160 pixels, so on a layer 150 wide
    // it moves to x 48. A dot at y 20 would give top -6, so the text goes below, at 32.
    double left = centre.x() + kLabelGap;
    if (left + textSize.width() + 8 > width)
        left = centre.x() - textSize.width() - kLabelGap;
    double top = centre.y() - kLabelGap - textSize.height();
    if (top < 2)
        top = centre.y() + kLabelGap;
    const QRectF text(QPointF(left, top), textSize);
    return {text, QRectF(left - 5, top - 3, textSize.width() + 10, textSize.height() + 6)};
}

const QImage& LaserPainter::_glow(const QColor& color)
{
    // The key includes alpha, since the sprite's opacity depends on it.
    const QRgb key = color.rgba();
    auto found = _glows.constFind(key);
    if (found != _glows.constEnd())
        return *found;
    // The margin equals the blur's radius, so the glow fades out inside the sprite: 17 + 18 gives
    // a side of 70.
    const int margin = int(std::ceil(kGlowSigma * 3));
    const int side = int(2 * (kGlowRadius + margin));
    QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    {
        QPainter p(&sprite);
        p.setRenderHint(QPainter::Antialiasing);
        QColor glow = color;
        glow.setAlphaF(float(color.alphaF() * kGlowOpacity));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(side / 2.0, side / 2.0), kGlowRadius, kGlowRadius);
    }
    return *_glows.insert(key, laserBlurred(sprite, kGlowSigma));
}

void LaserPainter::drawLaser(QPainter& painter, const QSizeF& size, QPointF centre, const QColor& color,
                             const QString& name)
{
    const QImage& glow = _glow(color);
    painter.drawImage(QPointF(centre.x() - glow.width() / 2.0, centre.y() - glow.height() / 2.0), glow);
    painter.setPen(Qt::NoPen);
    QColor halo = color;
    halo.setAlphaF(float(color.alphaF() * kHaloOpacity));
    painter.setBrush(halo);
    painter.drawEllipse(centre, kHaloRadius, kHaloRadius);
    painter.setBrush(color);
    painter.drawEllipse(centre, kCoreRadius, kCoreRadius);
    QColor rim(Qt::white);
    rim.setAlphaF(float(kRimOpacity));
    painter.setPen(QPen(rim, kRimWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, kCoreRadius, kCoreRadius);
    if (name.isEmpty())
        return;
    QFont font = painter.font();
    font.setPixelSize(kLabelPixelSize);
    font.setBold(true);
    const QFontMetricsF metrics(font);
    // Shortened before it is measured, so the box fits the text that is really drawn.
    const QString text = metrics.elidedText(name, Qt::ElideRight, kLabelMaxWidth);
    const QSizeF textSize(metrics.horizontalAdvance(text), metrics.height());
    const LaserLabelPlace place = labelPlace(centre, textSize, size.width());
    QColor box = color;
    box.setAlphaF(float(kLabelBoxOpacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(box);
    painter.drawRoundedRect(place.box, kLabelBoxRadius, kLabelBoxRadius);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Names read left to right, in the Arabic interface too.
    painter.drawText(place.text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight, text);
}

void LaserPainter::paint(QPainter& painter, const QSizeF& size,
                         const QList<std::pair<QString, RemoteLaser>>& remote, std::optional<QPointF> own,
                         const QColor& ownColor)
{
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& [id, laser] : remote)
        drawLaser(painter, size, QPointF(laser.x * size.width(), laser.y * size.height()), laser.color,
                  laser.name);
    if (own)
        drawLaser(painter, size, QPointF(own->x() * size.width(), own->y() * size.height()), ownColor, {});
}

LaserLayer::LaserLayer(LaserService* service, bool enabled, QWidget* parent)
    : QWidget(parent)
    , _service(service)
    , _enabled(enabled)
{
    setObjectName(u"liveLaserLayer"_s);
    // While off, the layer lets mouse events through to what lies beneath; `setPointing` has to
    // keep this attribute in step with `_enabled`.
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
    setAttribute(Qt::WA_NoSystemBackground);
    if (_service)
        connect(_service, &LaserService::changed, this, qOverload<>(&QWidget::update));
}

void LaserLayer::setPointing(bool enabled)
{
    if (enabled == _enabled)
        return;
    // The hide message carries the last position, so it goes out before `_own` is cleared.
    if (_enabled && !enabled && _own) {
        if (_service)
            _service->move(false, _own->x(), _own->y());
        _own.reset();
    }
    _enabled = enabled;
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
    update();
}

void LaserLayer::cancelPointer()
{
    if (!_own)
        return;
    if (_service)
        _service->move(false, _own->x(), _own->y());
    _own.reset();
    update();
}

void LaserLayer::_emit(QPointF position, bool visible)
{
    // A drag can leave the widget while the button is held, so the fraction is clamped: on a layer
    // 400 wide, x 300 gives 0.75 and x -20 gives 0. A layer without size gives 0 instead of a
    // division by zero.
    const double x = width() > 0 ? std::clamp(position.x() / width(), 0.0, 1.0) : 0.0;
    const double y = height() > 0 ? std::clamp(position.y() / height(), 0.0, 1.0) : 0.0;
    if (_service)
        _service->move(visible, x, y);
    if (visible)
        _own = QPointF(x, y);
    else
        _own.reset();
    update();
}

void LaserLayer::mousePressEvent(QMouseEvent* event)
{
    if (!_enabled)
        return QWidget::mousePressEvent(event);
    _emit(event->position(), true);
    event->accept();
}

void LaserLayer::mouseMoveEvent(QMouseEvent* event)
{
    if (!_enabled || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    _emit(event->position(), true);
    event->accept();
}

void LaserLayer::mouseReleaseEvent(QMouseEvent* event)
{
    if (!_enabled)
        return QWidget::mouseReleaseEvent(event);
    _emit(event->position(), false);
    event->accept();
}

void LaserLayer::paintEvent(QPaintEvent*)
{
    if (!_service)
        return;
    QPainter painter(this);
    _painter.paint(painter, size(), _service->remote(), _enabled ? _own : std::nullopt, _service->ownColor());
}

} // namespace quorvel
