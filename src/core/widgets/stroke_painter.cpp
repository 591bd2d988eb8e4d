/*
 * Turns lists of points into smooth ink, and draws the signature area as a guide line with that
 * ink on top. The canvas painter builds a stroke painter for each paint and shares its list with
 * it, so no points are copied.
 */
#include "core/widgets/stroke_painter.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace quorvel {

SmoothStrokePainter::SmoothStrokePainter(SharedStrokes strokes, QColor color, double width)
    : _strokes(std::move(strokes))
    , _color(color)
    , _width(width)
{
}

QPainterPath SmoothStrokePainter::smoothPath(const QList<QPointF>& points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (qsizetype i = 1; i + 1 < points.size(); ++i) {
        // For points A, B, C, D the curves run from A to the middle of BC, bent by B, then to the
        // middle of CD, bent by C; the closing line reaches D. Neighbouring curves share a tangent
        // at each midpoint, so no corner shows.
        const QPointF mid = (points[i] + points[i + 1]) / 2;
        path.quadTo(points[i], mid);
    }
    path.lineTo(points.last());
    return path;
}

void SmoothStrokePainter::paint(QPainter& canvas, const QSizeF&) const
{
    if (!_strokes)
        return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    const QPen line(_color, _width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (const QList<QPointF>& stroke : *_strokes) {
        if (stroke.isEmpty())
            continue;
        if (stroke.size() == 1) {
            canvas.setPen(Qt::NoPen);
            canvas.setBrush(_color);
            // Half the pen width as radius makes the dot as thick as a line.
            canvas.drawEllipse(stroke.first(), _width / 2, _width / 2);
            continue;
        }
        // Set for each stroke, because a dot before it leaves no pen and a filled brush.
        canvas.setPen(line);
        canvas.setBrush(Qt::NoBrush);
        if (stroke.size() == 2)
            canvas.drawLine(stroke[0], stroke[1]);
        else
            canvas.drawPath(smoothPath(stroke));
    }
    canvas.restore();
}

bool SmoothStrokePainter::shouldRepaint(const SmoothStrokePainter& previous) const
{
    // A NaN width never equals itself, so it always counts as different.
    return previous._strokes != _strokes || previous._color != _color || !(previous._width == _width);
}

SignatureCanvasPainter::SignatureCanvasPainter(SharedStrokes strokes) : _strokes(std::move(strokes))
{
}

QLineF SignatureCanvasPainter::guideLine(const QSizeF& size)
{
    // On a 240 by 100 canvas the line runs from 16 to 224 at a height of 74.
    const double y = size.height() * kGuideHeightFraction;
    return {kGuideInset, y, size.width() - kGuideInset, y};
}

void SignatureCanvasPainter::paint(QPainter& canvas, const QSizeF& size) const
{
    canvas.save();
    canvas.setPen(QPen(QColor::fromRgba(kGuideColor), kGuideWidth));
    canvas.drawLine(guideLine(size));
    canvas.restore();
    SmoothStrokePainter(_strokes, QColor::fromRgba(kInkColor), kInkWidth).paint(canvas, size);
}

} // namespace quorvel
