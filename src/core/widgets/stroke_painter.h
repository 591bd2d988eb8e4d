#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>

#include <memory>

class QPainter;

namespace quorvel {

// Strokes in canvas pixels, each an ordered list of points. Painters hold them by shared pointer and
// compare them by identity: whoever changes the strokes hands over a new list.
using StrokeList = QList<QList<QPointF>>;
using SharedStrokes = std::shared_ptr<const StrokeList>;

// Paints hand-drawn strokes smoothly: a dot for one point, a segment for two, and for more a path of
// quadratic curves through the midpoints of successive points that still begins and ends exactly at
// the first and last point. Round caps and joins, anti-aliased.
class SmoothStrokePainter {
public:
    SmoothStrokePainter(SharedStrokes strokes, QColor color, double width);

    // The canvas size is not used: the points are in canvas pixels already.
    void paint(QPainter& canvas, const QSizeF& size) const;
    // True when the strokes are another list object, or the colour or width differ (a width that is
    // not a number always differs).
    bool shouldRepaint(const SmoothStrokePainter& previous) const;

    // The path drawn for a stroke of three or more points.
    static QPainterPath smoothPath(const QList<QPointF>& points);

    const SharedStrokes& strokes() const { return _strokes; }

private:
    SharedStrokes _strokes;
    QColor _color;
    double _width;
};

// The signature pad's canvas: a light guide line to sign on, with the strokes drawn so far on top. The
// pad extends its strokes in place, so this painter always repaints.
class SignatureCanvasPainter {
public:
    static constexpr QRgb kGuideColor = 0xFFE2E8F0;
    static constexpr double kGuideWidth = 1;
    static constexpr double kGuideInset = 16;
    static constexpr double kGuideHeightFraction = 0.74;
    static constexpr QRgb kInkColor = 0xFF161C26;
    static constexpr double kInkWidth = 2.4;

    explicit SignatureCanvasPainter(SharedStrokes strokes);

    void paint(QPainter& canvas, const QSizeF& size) const;
    bool shouldRepaint(const SignatureCanvasPainter&) const { return true; }

    // Where the guide line runs on a canvas of this size.
    static QLineF guideLine(const QSizeF& size);

private:
    SharedStrokes _strokes;
};

} // namespace quorvel
