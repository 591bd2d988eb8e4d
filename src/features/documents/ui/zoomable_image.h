#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <optional>

namespace quorvel {

// A picture fitted into the view and centred, which the user can zoom (wheel, up to kMaxZoom times
// the fitted size) and pan by dragging while it is larger than the view.
class ZoomableImage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxZoom = 5.0;

    explicit ZoomableImage(QImage image, QWidget* parent = nullptr);

    const QImage& image() const { return _image; }
    double zoom() const { return _zoom; }
    // Zooms by `factor` about `anchor` (a point of the view), kept between 1 and kMaxZoom.
    void zoomBy(double factor, QPointF anchor);
    QPointF offset() const { return _offset; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The picture's rectangle in the view at the present zoom and offset.
    QRectF _target() const;
    double _fitScale() const;
    // Keeps the picture covering the view where it is larger, centred where it is smaller.
    void _clampOffset();

    QImage _image;
    double _zoom = 1.0;
    QPointF _offset;
    std::optional<QPointF> _dragFrom;
};

} // namespace quorvel
