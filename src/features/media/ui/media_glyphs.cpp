/*
 * Draws the media symbols as vector strokes on a 24 by 24 grid, which the paint function scales
 * and centres in the target rectangle. Two symbols are passed on to the shared icon set instead.
 * The small draw helpers rely on the caller for pen, brush and transform, so they work only inside
 * that setup. The icon function runs the same painting into a pixmap.
 */
#include "features/media/ui/media_glyphs.h"

#include "core/widgets/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quorvel {

namespace {

void drawMediaMicrophone(QPainter& p)
{
    p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
    QPainterPath cup;
    cup.moveTo(6, 11);
    cup.cubicTo(6, 18, 18, 18, 18, 11);
    p.drawPath(cup);
    p.drawLine(QPointF(12, 17), QPointF(12, 21));
}

void drawMediaCamera(QPainter& p)
{
    p.drawRoundedRect(QRectF(3, 7, 12, 10), 2, 2);
    QPainterPath lens;
    lens.moveTo(15, 11);
    lens.lineTo(21, 7.5);
    lens.lineTo(21, 16.5);
    lens.lineTo(15, 13);
    p.drawPath(lens);
}

void drawMediaMonitor(QPainter& p)
{
    p.drawRoundedRect(QRectF(3, 4, 18, 12), 1.5, 1.5);
    p.drawLine(QPointF(9, 20), QPointF(15, 20));
    p.drawLine(QPointF(12, 16), QPointF(12, 20));
}

void drawMediaArrowUp(QPainter& p)
{
    p.drawLine(QPointF(12, 13.5), QPointF(12, 7));
    p.drawLine(QPointF(9.5, 9.5), QPointF(12, 7));
    p.drawLine(QPointF(14.5, 9.5), QPointF(12, 7));
}

void drawMediaCorners(QPainter& p, bool inward)
{
    // Four corner brackets, pointing out (enlarge) or in (shrink).
    const qreal a = inward ? 9 : 4;
    const qreal b = inward ? 4 : 9;
    for (int sx : {0, 1}) {
        for (int sy : {0, 1}) {
            // Mirrors a point of the top left bracket into the other three corners: with both
            // flags set, (4, 9) becomes (20, 15).
            const auto at = [&](qreal x, qreal y) { return QPointF(sx ? 24 - x : x, sy ? 24 - y : y); };
            p.drawLine(at(a, a), at(a, b));
            p.drawLine(at(a, a), at(b, a));
        }
    }
}

} // namespace

QIcon mediaGlyphIcon(MediaGlyph glyph, const QColor& color)
{
    constexpr int kIconPixels = 48;
    QPixmap pixmap(kIconPixels, kIconPixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintMediaGlyph(painter, QRectF(0, 0, kIconPixels, kIconPixels), glyph, color);
    // The painter has to let go of the pixmap before the icon takes it.
    painter.end();
    return QIcon(pixmap);
}

void paintMediaGlyph(QPainter& painter, const QRectF& rect, MediaGlyph glyph, const QColor& color)
{
    // These two return before the painter's state is saved, so each save below still meets its
    // restore.
    if (glyph == MediaGlyph::sliders) {
        AppIcon::paint(painter, rect, AppIcon::tune, color);
        return;
    }
    if (glyph == MediaGlyph::hangUp) {
        AppIcon::paint(painter, rect, AppIcon::phoneOff, color);
        return;
    }
    // The shorter side sets the scale, so the glyph keeps its proportions. In a 48 by 30 rectangle
    // the side is 30, the scale 1.25 and the origin 9 from the left. The pen is scaled too: its
    // width of 2 becomes 2.5.
    const qreal side = qMin(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center() - QPointF(side / 2, side / 2));
    painter.scale(side / 24.0, side / 24.0);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    bool crossed = false;
    switch (glyph) {
    case MediaGlyph::microphoneOff:
        // The "off" variants only set the flag and fall through to the plain drawing, so both
        // states share one shape.
        crossed = true;
        [[fallthrough]];
    case MediaGlyph::microphone:
        drawMediaMicrophone(painter);
        break;
    case MediaGlyph::cameraOff:
        crossed = true;
        [[fallthrough]];
    case MediaGlyph::camera:
        drawMediaCamera(painter);
        break;
    case MediaGlyph::stopScreenShare:
        crossed = true;
        drawMediaMonitor(painter);
        break;
    case MediaGlyph::screenShare:
    case MediaGlyph::presentToAll:
        drawMediaMonitor(painter);
        drawMediaArrowUp(painter);
        break;
    case MediaGlyph::desktop:
        drawMediaMonitor(painter);
        break;
    case MediaGlyph::fullscreen:
        drawMediaCorners(painter, false);
        break;
    case MediaGlyph::fullscreenExit:
    case MediaGlyph::shrink:
        drawMediaCorners(painter, true);
        break;
    // Already handled above; listed so that the switch names them without needing a default.
    case MediaGlyph::sliders:
    case MediaGlyph::hangUp:
        break;
    }
    // The stroke comes last, over the finished glyph, and must precede the restore, since its
    // points are grid units.
    if (crossed)
        painter.drawLine(QPointF(4, 3), QPointF(21, 20));
    painter.restore();
}

} // namespace quorvel
