/*
 * Draws a picture scaled to fit the widget, multiplied by a zoom and shifted from the centre by an
 * offset. Wheel, drag and resize events end up in _zoom and _offset, and _target() derives the
 * drawn rectangle from these at paint time. Whatever changes the zoom, the offset or the view size
 * runs _clampOffset() afterwards, since the allowed offset depends on all three sizes.
 */
#include "features/documents/ui/zoomable_image.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr double kWheelStep = 1.2;

} // namespace

ZoomableImage::ZoomableImage(QImage image, QWidget* parent) : QWidget(parent), _image(std::move(image))
{
    setObjectName(QStringLiteral("previewImage"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::OpenHandCursor);
}

double ZoomableImage::_fitScale() const
{
    // A null image has no size, so this also keeps the divisions below from dividing by zero.
    if (_image.isNull() || width() <= 0 || height() <= 0)
        return 1.0;
    const QSizeF size = _image.deviceIndependentSize();
    // Small pictures are not blown up; large ones fit the view.
    return std::min({1.0, width() / size.width(), height() / size.height()});
}

QRectF ZoomableImage::_target() const
{
    const QSizeF size = _image.deviceIndependentSize() * (_fitScale() * _zoom);
    const QPointF centred((width() - size.width()) / 2, (height() - size.height()) / 2);
    return QRectF(centred + _offset, size);
}

void ZoomableImage::_clampOffset()
{
    const QSizeF size = _image.deviceIndependentSize() * (_fitScale() * _zoom);
    // Half the overhang is the furthest the picture may move: 800 wide in a view of 400 allows
    // -200 to 200, while a narrower picture gets 0 and stays centred.
    const double spareX = std::max(0.0, (size.width() - width()) / 2);
    const double spareY = std::max(0.0, (size.height() - height()) / 2);
    _offset.setX(std::clamp(_offset.x(), -spareX, spareX));
    _offset.setY(std::clamp(_offset.y(), -spareY, spareY));
}

void ZoomableImage::zoomBy(double factor, QPointF anchor)
{
    const double next = std::clamp(_zoom * factor, 1.0, kMaxZoom);
    if (next == _zoom)
        return;
    // The point under the anchor stays under it.
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double ratio = next / _zoom;
    // With the centre at 200, the anchor at 300, no offset and a zoom from 1 to 2, this gives 100
    // - 100 * 2 = -100. The clamp afterwards may still move the point near an edge.
    _offset = (anchor - centre) - (anchor - centre - _offset) * ratio;
    _zoom = next;
    _clampOffset();
    update();
}

void ZoomableImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(_target(), _image);
}

void ZoomableImage::wheelEvent(QWheelEvent* event)
{
    // Qt reports 120 for one notch of a common wheel; finer devices give fractions, so 60 zooms by
    // the square root of kWheelStep.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(kWheelStep, steps), event->position());
    event->accept();
}

void ZoomableImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Keeps the press point less the offset, so a move needs one subtraction: pressed at 120
        // with offset 20 stores 100, and moving to 150 gives 50.
        _dragFrom = event->position() - _offset;
        setCursor(Qt::ClosedHandCursor);
    }
}

void ZoomableImage::mouseMoveEvent(QMouseEvent* event)
{
    if (!_dragFrom)
        return;
    _offset = event->position() - *_dragFrom;
    _clampOffset();
    update();
}

void ZoomableImage::mouseReleaseEvent(QMouseEvent*)
{
    _dragFrom.reset();
    setCursor(Qt::OpenHandCursor);
}

void ZoomableImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _clampOffset();
}

} // namespace quorvel
