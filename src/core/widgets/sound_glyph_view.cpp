/*
 * Draws sound glyphs with lines, arcs and paths on a 24-unit grid that is scaled to the caller's
 * rectangle. The free function does the drawing and leaves the painter's state as it found it; the
 * widget calls it from its paint event with its own bounds and a colour fetched at that moment, so
 * a new colour shows at the next repaint.
 */
#include "core/widgets/sound_glyph_view.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

void paintSoundGlyph(QPainter& painter, const QRectF& rect, SoundGlyph glyph, const QColor& color)
{
    const double side = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres the square in the rectangle: at 48 by 24 the side is 24 and the origin moves 12 to
    // the right.
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24, side / 24);
    // The width is in grid units, so it grows with the glyph: 4 at a side of 48.
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
    case SoundGlyph::microphone:
    case SoundGlyph::microphoneOff:
        painter.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // this is the lower half, ending at 17.5 where the stem starts.
        painter.drawArc(QRectF(5.5, 6.5, 13, 11), 180 * 16, 180 * 16);
        painter.drawLine(QPointF(12, 17.5), QPointF(12, 21));
        painter.drawLine(QPointF(9, 21), QPointF(15, 21));
        if (glyph == SoundGlyph::microphoneOff)
            painter.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    case SoundGlyph::speaker: {
        QPainterPath body;
        body.moveTo(4, 9);
        body.lineTo(8, 9);
        body.lineTo(13, 5);
        body.lineTo(13, 19);
        body.lineTo(8, 15);
        body.lineTo(4, 15);
        body.closeSubpath();
        painter.setBrush(color);
        painter.drawPath(body);
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(QRectF(11, 8, 6, 8), -60 * 16, 120 * 16);
        painter.drawArc(QRectF(10, 5, 10, 14), -60 * 16, 120 * 16);
        break;
    }
    case SoundGlyph::ear: {
        QPainterPath ear;
        ear.moveTo(8, 9);
        ear.cubicTo(8, 4, 17, 3, 17, 9);
        ear.cubicTo(17, 13, 13, 13, 13, 17);
        ear.cubicTo(13, 21, 8, 21, 8, 18);
        painter.drawPath(ear);
        painter.drawArc(QRectF(10.5, 7, 4, 5), 0, 180 * 16);
        break;
    }
    }
    painter.restore();
}

SoundGlyphView::SoundGlyphView(SoundGlyph glyph, int size, ColorFn color, QWidget* parent)
    : QWidget(parent)
    , _glyph(glyph)
    , _size(size)
    , _color(std::move(color))
{
    setFixedSize(size, size);
}

void SoundGlyphView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSoundGlyph(painter, QRectF(rect()), _glyph, _color());
}

} // namespace quorvel
