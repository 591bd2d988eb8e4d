/*
 * Draws every icon glyph from vector paths and wraps a glyph in a QIcon that repaints itself at
 * any size. The icon functions build a GlyphIconEngine, whose paint asks for the current colour
 * and hands over to AppIcon::paint. That maps the 24-unit grid onto the target rectangle, mirrors
 * direction-dependent glyphs for right-to-left layouts and calls drawGlyph. drawGlyph issues
 * strokes and fills through a GlyphPen, which changes the painter's pen and brush without putting
 * them back, so AppIcon::paint brackets the drawing with save and restore.
 */
#include "core/widgets/app_icon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace quorvel {

namespace {

// Every glyph is drawn on this grid with this line width; the painter scales both.
constexpr double kGrid = 24.0;
// In a 16-pixel square the scale is 16 / 24, so this line comes out 1.2 pixels wide; at 48 pixels
// it is 3.6. A few small marks pass a fraction of it to look lighter.
constexpr double kLine = 1.8;

// Draws glyphs in grid units with the icon's colour.
class GlyphPen {
public:
    // Keeps only a reference to the painter, which must outlive the pen, but a copy of the colour.
    GlyphPen(QPainter& painter, const QColor& color) : _p(painter), _color(color) {}

    // The path describes the middle of the line: half the width lies on either side, and the round
    // caps reach as far beyond open ends. With the default width that is 0.9 units, which is why
    // glyph coordinates keep clear of the grid's edge.
    void stroke(const QPainterPath& path, double width = kLine)
    {
        QPen pen(_color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        _p.setPen(pen);
        // drawPath also fills with the current brush, treating open paths as closed, and an
        // earlier fill() may have left one set. Clearing it keeps outlines hollow.
        _p.setBrush(Qt::NoBrush);
        _p.drawPath(path);
    }

    // Fills the shape and strokes its edge, so that filled glyphs get the same rounded corners.
    void fill(const QPainterPath& path, double edge = 1.0)
    {
        // The edge is centred on the outline, so the shape grows by half of `edge` on each side:
        // 0.5 units by default, 0.9 when kLine is passed.
        _p.setPen(QPen(_color, edge, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        _p.setBrush(_color);
        _p.drawPath(path);
    }

    void line(double x1, double y1, double x2, double y2)
    {
        QPainterPath path({x1, y1});
        path.lineTo(x2, y2);
        stroke(path);
    }

    // Joins the points in a single path, which gives the corners round joins and paints them once.
    // Separate strokes would blend over each other at the corners when the colour is translucent,
    // as it is for a disabled icon.
    void polyline(std::initializer_list<QPointF> points)
    {
        QPainterPath path;
        bool first = true;
        for (const QPointF& point : points) {
            // The first point has to be a moveTo, since lineTo on an empty path would start from
            // (0, 0). An empty list leaves the path empty and draws nothing.
            if (first)
                path.moveTo(point);
            else
                path.lineTo(point);
            first = false;
        }
        stroke(path);
    }

    // `r` runs to the middle of the line, so a circle of radius 9 reaches 9.9 units from its
    // centre.
    void circle(double cx, double cy, double r)
    {
        QPainterPath path;
        path.addEllipse(QPointF(cx, cy), r, r);
        stroke(path);
    }

    void dot(double cx, double cy, double r)
    {
        QPainterPath path;
        path.addEllipse(QPointF(cx, cy), r, r);
        // The tiny edge keeps the visible radius practically equal to `r`; the default would add
        // 0.5. Zero would not do, because Qt draws a pen of width 0 one pixel wide at any scale.
        fill(path, 0.01);
    }

    void roundedRect(double x, double y, double w, double h, double r)
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(x, y, w, h), r, r);
        stroke(path);
    }

    // An arc of the circle around (cx, cy), angles in degrees counter-clockwise from three o'clock.
    static QPainterPath arc(double cx, double cy, double r, double start, double sweep)
    {
        // Qt describes an arc by the bounding box of its full circle. A positive sweep runs
        // counter-clockwise and a negative one clockwise: start 135 with sweep 90 ends at 225 and
        // bulges to the left.
        const QRectF box(cx - r, cy - r, 2 * r, 2 * r);
        QPainterPath path;
        // Goes to the arc's first point without drawing; arcTo on its own would add a straight
        // line to it from the path's current point.
        path.arcMoveTo(box, start);
        path.arcTo(box, start, sweep);
        return path;
    }

    // A filled arrow head whose tip lies `length` ahead of `at` along `direction`.
    void arrowHead(QPointF at, QPointF direction, double length = 2.6, double halfWidth = 2.6)
    {
        // Scales the direction to length one, so callers may pass any length except zero, which
        // would divide by zero. arrowArc passes a vector of length one.
        const double norm = std::hypot(direction.x(), direction.y());
        const QPointF d = direction / norm;
        // A quarter turn of the direction, used to set the two rear corners on either side of the
        // axis.
        const QPointF n(-d.y(), d.x());
        // With `at` at (0, 0) and direction (1, 0), the default head has its tip at (2.6, 0) and
        // its rear corners at (-1, 2.6) and (-1, -2.6). Starting one unit behind `at` makes the
        // head overlap the line and cover its round end.
        QPainterPath head(at + d * length);
        head.lineTo(at - d * 1.0 + n * halfWidth);
        head.lineTo(at - d * 1.0 - n * halfWidth);
        head.closeSubpath();
        fill(head);
    }

    // An arc ending in an arrow head that points the way the arc runs.
    void arrowArc(double cx, double cy, double r, double start, double sweep)
    {
        stroke(arc(cx, cy, r, start, sweep));
        // Angles grow counter-clockwise while y grows downwards, hence the minus before the sine
        // in the next line. For refresh, start 0 and sweep -300 end at -300 degrees, the same as
        // 60, which gives the point (15.75, 5.5) at the upper right.
        const double end = qDegreesToRadians(start + sweep);
        const QPointF at(cx + r * std::cos(end), cy - r * std::sin(end));
        // The derivative of the arc's point with respect to the angle, in screen coordinates.
        const double sign = sweep < 0 ? -1.0 : 1.0;
        // The sign turns the tangent round for clockwise arcs. In the refresh example it gives
        // about (0.87, 0.5), right and down, which is where a clockwise arc heads at its upper
        // right.
        const QPointF direction(-std::sin(end) * sign, -std::cos(end) * sign);
        arrowHead(at, direction);
    }

    // Gives access to painter state that the pen's own methods don't cover; drawCloudOff needs it
    // to set a clip.
    QPainter& painter() { return _p; }

private:
    QPainter& _p;
    QColor _color;
};

// Draws a head and the open arch of the shoulders below it. `left` and `right` are measured apart
// from `cx`, so the two sides may differ in width, and `bottom` is where both ends of the arch
// stop.
void drawPerson(GlyphPen& g, double cx, double headY, double headR, double left, double right, double bottom)
{
    g.circle(cx, headY, headR);
    // The 2.2 units separate the middles of two lines, each 0.9 thick on that side, so 0.4 units
    // stay clear between head and shoulders. For the person glyph the arch peaks at 8 + 3.8 + 2.2
    // = 14.
    const double top = headY + headR + 2.2;
    QPainterPath shoulders({left, bottom});
    // The second control point is level with the peak, as is the first one of the next curve, so
    // both halves are horizontal where they meet and the arch has no kink at `cx`.
    shoulders.cubicTo(left, top + 1.4, cx - (cx - left) * 0.55, top, cx, top);
    shoulders.cubicTo(cx + (right - cx) * 0.55, top, right, top + 1.4, right, bottom);
    g.stroke(shoulders);
}

// Shared by drawCloudOff and the cloudDone glyph, so a change here alters both. The two outer
// ellipses and the rectangle all end at y = 18 (14.0 + 4.0, 13.5 + 4.5 and 13.0 + 5.0), which
// keeps the base level.
QPainterPath cloudShape()
{
    QPainterPath cloud;
    cloud.addEllipse(QPointF(12.5, 10.5), 5.2, 5.2);
    cloud.addEllipse(QPointF(7.2, 14.0), 4.0, 4.0);
    cloud.addEllipse(QPointF(17.0, 13.5), 4.5, 4.5);
    cloud.addRect(QRectF(7.2, 13.0, 9.8, 5.0));
    return cloud.simplified();
}

// Three rising arcs over a dot, as network signal is drawn.
void drawWifi(GlyphPen& g)
{
    QPainterPath arcs;
    for (double r : {4.0, 8.5, 13.0}) {
        // All three boxes are centred on (12, 20), so the arcs are concentric, each spanning 45 to
        // 135 degrees. The largest rises to y = 7 and reaches about 9.2 units to either side. The
        // arcMoveTo in each round starts a separate subpath, so no line links one arc to the next.
        const QRectF box(12 - r, 20 - r, 2 * r, 2 * r);
        arcs.arcMoveTo(box, 45);
        arcs.arcTo(box, 45, 90);
    }
    g.stroke(arcs);
    g.dot(12, 19.2, 1.6);
}

void drawCloudOff(GlyphPen& g)
{
    const QPainterPath cloud = cloudShape();
    // The slash cuts through the cloud with a clear gap on both sides.
    QPainterPath band;
    const QPointF a(3.0, 3.0), b(21.0, 21.0);
    // A vector of length 2.4 at right angles to the diagonal from `a` to `b`. Adding and
    // subtracting it makes a band 4.8 units wide; the slash takes up 0.9 on each side of the
    // middle, leaving gaps of 1.5.
    const QPointF n(2.4 / std::sqrt(2.0), -2.4 / std::sqrt(2.0));
    band.moveTo(a + n);
    band.lineTo(b + n);
    band.lineTo(b - n);
    band.lineTo(a - n);
    band.closeSubpath();
    QPainterPath all;
    // The area to keep is this rectangle minus the band. It extends 2 units past the grid on every
    // side so that only the band cuts into the cloud's line.
    all.addRect(QRectF(-2, -2, kGrid + 4, kGrid + 4));
    g.painter().save();
    // IntersectClip narrows a clip the caller may already have set instead of replacing it. The
    // path is in grid units, as the painter's transform applies to clips too.
    g.painter().setClipPath(all.subtracted(band), Qt::IntersectClip);
    g.stroke(cloud);
    // The clip has to be gone before the slash is drawn, because the slash lies inside the band
    // that the clip leaves out.
    g.painter().restore();
    g.line(3.5, 3.5, 20.5, 20.5);
}

void drawWavingHand(GlyphPen& g)
{
    QPainterPath hand({7.0, 14.0});
    hand.lineTo(7.0, 6.5);
    // Each fingertip is a half circle of radius 1.5 whose box is centred at the height where the
    // finger's side ends, here 5.0 + 1.5 = 6.5, so side and tip join without a step. The sweep of
    // -180 goes from the left over the top. Moving one finger's top means changing both the lineTo
    // and the box.
    hand.arcTo(QRectF(7.0, 5.0, 3.0, 3.0), 180, -180);
    hand.lineTo(10.0, 11.0);
    hand.moveTo(10.0, 11.0);
    hand.lineTo(10.0, 5.0);
    hand.arcTo(QRectF(10.0, 3.5, 3.0, 3.0), 180, -180);
    hand.lineTo(13.0, 11.0);
    hand.moveTo(13.0, 11.0);
    hand.lineTo(13.0, 6.0);
    hand.arcTo(QRectF(13.0, 4.5, 3.0, 3.0), 180, -180);
    hand.lineTo(16.0, 11.5);
    hand.moveTo(16.0, 11.5);
    hand.lineTo(16.0, 8.5);
    hand.arcTo(QRectF(16.0, 7.0, 3.0, 3.0), 180, -180);
    hand.lineTo(19.0, 14.0);
    hand.cubicTo(19.0, 18.2, 16.4, 21.0, 13.0, 21.0);
    hand.lineTo(11.6, 21.0);
    hand.cubicTo(9.6, 21.0, 8.4, 20.3, 7.1, 19.0);
    hand.lineTo(3.9, 15.6);
    hand.cubicTo(3.1, 14.7, 3.3, 13.5, 4.3, 13.0);
    hand.cubicTo(5.1, 12.7, 5.9, 13.0, 6.5, 13.6);
    hand.lineTo(7.0, 14.2);
    // QTransform applies the last call first: the path moves so that (12, 13) is the origin,
    // turns, and moves back. The hand therefore turns about its own middle, and since y points
    // down, -14 degrees leans it to the left. The motion marks are drawn afterwards without this
    // tilt.
    QTransform tilt;
    tilt.translate(12, 13);
    tilt.rotate(-14);
    tilt.translate(-12, -13);
    g.stroke(tilt.map(hand));
    // Motion marks.
    QPainterPath marks({19.2, 2.2});
    marks.quadTo(21.2, 3.0, 21.9, 5.2);
    marks.moveTo(2.1, 18.8);
    marks.quadTo(2.8, 21.0, 4.9, 21.8);
    // The marks use a thinner line, 1.8 * 0.85 = 1.53 units, so that they stay secondary to the
    // hand.
    g.stroke(marks, kLine * 0.85);
}

// Expects a painter already scaled to the grid, with (0, 0) at the top left and y pointing down;
// AppIcon::paint sets this up. Mirroring happens there too, so each glyph is drawn here only in
// its left-to-right form. The switch has no default: a value without a case draws nothing, and
// compilers that check enum switches can report it.
void drawGlyph(GlyphPen& g, AppIcon::Glyph glyph)
{
    switch (glyph) {
    case AppIcon::none:
        break;
    case AppIcon::search:
        g.circle(10.5, 10.5, 6.5);
        // The ring's line passes through about (15.1, 15.1) on the diagonal, so the handle starts
        // on the ring's stroke and leaves no gap. The zoomIn, zoomOut and searchOff glyphs repeat
        // the same ring and handle, and changes to the lens should be made in all four.
        g.line(15.3, 15.3, 20.2, 20.2);
        break;
    case AppIcon::refresh:
        g.arrowArc(12, 12, 7.5, 0, -300);
        break;
    case AppIcon::sync:
        // The two arcs are the same shape turned by half a circle, 165 - 180 = -15. The first runs
        // clockwise from 165 to 40 degrees and the second from -15 to -140, which leaves 55
        // degrees between each end and the next start for the arrow heads.
        g.arrowArc(12, 12, 7.5, 165, -125);
        g.arrowArc(12, 12, 7.5, -15, -125);
        break;
    case AppIcon::cloudOff:
        drawCloudOff(g);
        break;
    case AppIcon::lock: {
        g.roundedRect(5, 10.5, 14, 10, 2.4);
        QPainterPath shackle({8.0, 10.5});
        shackle.lineTo(8.0, 7.5);
        // The box is centred at y = 7.5, where the left upright ends, so the half circle continues
        // it smoothly and comes down at x = 16 for the right one.
        shackle.arcTo(QRectF(8.0, 3.5, 8.0, 8.0), 180, -180);
        shackle.lineTo(16.0, 10.5);
        g.stroke(shackle);
        g.dot(12, 14.8, 1.3);
        g.line(12, 15.2, 12, 17.3);
        break;
    }
    case AppIcon::bank: {
        QPainterPath roof({3.0, 9.0});
        roof.lineTo(12.0, 3.8);
        roof.lineTo(21.0, 9.0);
        roof.closeSubpath();
        g.stroke(roof);
        for (double x : {6.0, 10.0, 14.0, 18.0})
            g.line(x, 11.8, x, 17.2);
        g.line(3.0, 20.2, 21.0, 20.2);
        break;
    }
    case AppIcon::help: {
        g.circle(12, 12, 9);
        QPainterPath mark({9.4, 9.4});
        mark.cubicTo(9.4, 7.8, 10.6, 6.8, 12.0, 6.8);
        mark.cubicTo(13.5, 6.8, 14.7, 7.8, 14.7, 9.2);
        mark.cubicTo(14.7, 11.0, 12.0, 11.3, 12.0, 13.5);
        g.stroke(mark);
        g.dot(12, 17, 1.15);
        break;
    }
    case AppIcon::close:
        g.line(6.5, 6.5, 17.5, 17.5);
        g.line(17.5, 6.5, 6.5, 17.5);
        break;
    // The two chevrons are mirror images about x = 12: 9.0 becomes 15.0 and 15.5 becomes 8.5. Both
    // count as directional, so in a right-to-left layout each one takes the other's shape.
    case AppIcon::chevronForward:
        g.polyline({{9.0, 5.5}, {15.5, 12.0}, {9.0, 18.5}});
        break;
    case AppIcon::chevronBack:
        g.polyline({{15.0, 5.5}, {8.5, 12.0}, {15.0, 18.5}});
        break;
    case AppIcon::arrowDropDown: {
        QPainterPath triangle({7.5, 10.0});
        triangle.lineTo(16.5, 10.0);
        triangle.lineTo(12.0, 14.8);
        triangle.closeSubpath();
        g.fill(triangle, 1.4);
        break;
    }
    case AppIcon::arrowBack:
        g.line(19.5, 12, 5, 12);
        g.polyline({{11.0, 6.0}, {5.0, 12.0}, {11.0, 18.0}});
        break;
    case AppIcon::play: {
        QPainterPath triangle({8.0, 5.5});
        triangle.lineTo(19.0, 12.0);
        triangle.lineTo(8.0, 18.5);
        triangle.closeSubpath();
        // Uses the full line width as the edge, so the corners are as round as the line ends of
        // the stroked glyphs and the triangle grows by 0.9 on each side.
        g.fill(triangle, kLine);
        break;
    }
    case AppIcon::tips: {
        QPainterPath bulb({9.5, 17.0});
        bulb.lineTo(9.5, 15.3);
        bulb.cubicTo(7.4, 14.1, 6.0, 12.0, 6.0, 9.5);
        // The box is centred at (12, 9.5), level with the end of the curve before it, so the dome
        // meets both sides of the bulb. Closing the path later draws the flat edge at y = 17.
        bulb.arcTo(QRectF(6.0, 3.5, 12.0, 12.0), 180, -180);
        bulb.cubicTo(18.0, 12.0, 16.6, 14.1, 14.5, 15.3);
        bulb.lineTo(14.5, 17.0);
        bulb.closeSubpath();
        g.stroke(bulb);
        g.line(10.2, 20.2, 13.8, 20.2);
        break;
    }
    case AppIcon::login: {
        QPainterPath door({14.0, 4.0});
        door.lineTo(17.0, 4.0);
        door.quadTo(19.5, 4.0, 19.5, 6.5);
        door.lineTo(19.5, 17.5);
        door.quadTo(19.5, 20.0, 17.0, 20.0);
        door.lineTo(14.0, 20.0);
        g.stroke(door);
        g.line(4, 12, 14.5, 12);
        g.polyline({{10.5, 8.0}, {14.5, 12.0}, {10.5, 16.0}});
        break;
    }
    // Both glyphs share the page, its two rings and the header line; only the content below
    // differs, with two text lines for eventNote and rows of three and two dots for calendar.
    case AppIcon::eventNote:
    case AppIcon::calendar:
        g.roundedRect(4, 5.5, 16, 15, 2.4);
        g.line(8, 3.5, 8, 7);
        g.line(16, 3.5, 16, 7);
        g.line(4, 10, 20, 10);
        if (glyph == AppIcon::eventNote) {
            g.line(8, 13.6, 16, 13.6);
            g.line(8, 16.8, 13, 16.8);
        } else {
            for (double x : {8.3, 12.0, 15.7})
                g.dot(x, 13.7, 1.05);
            for (double x : {8.3, 12.0})
                g.dot(x, 17.0, 1.05);
        }
        break;
    case AppIcon::addCircle:
        g.circle(12, 12, 9);
        g.line(12, 8, 12, 16);
        g.line(8, 12, 16, 12);
        break;
    case AppIcon::checklist:
        g.polyline({{3.5, 7.2}, {5.3, 9.0}, {8.7, 5.4}});
        g.polyline({{3.5, 15.7}, {5.3, 17.5}, {8.7, 13.9}});
        g.line(12, 7.2, 20.5, 7.2);
        g.line(12, 15.7, 20.5, 15.7);
        break;
    case AppIcon::gesture: {
        QPainterPath stroke({3.5, 15.5});
        stroke.cubicTo(5.8, 9.5, 8.0, 6.2, 9.5, 7.6);
        stroke.cubicTo(11.0, 9.0, 7.4, 16.0, 10.0, 17.0);
        stroke.cubicTo(12.6, 18.0, 13.8, 10.2, 16.0, 10.6);
        stroke.cubicTo(18.0, 11.0, 16.4, 16.0, 18.5, 16.5);
        stroke.cubicTo(19.6, 16.8, 20.5, 15.8, 21.0, 14.8);
        g.stroke(stroke);
        break;
    }
    case AppIcon::broadcast:
        g.dot(12, 12, 2.1);
        // Each pair of arcs is centred on 180 and 0 degrees, left and right of the dot: 135 to 225
        // and -45 to 45 for the inner pair, 140 to 220 and -40 to 40 for the outer one.
        g.stroke(GlyphPen::arc(12, 12, 5.2, 135, 90));
        g.stroke(GlyphPen::arc(12, 12, 5.2, -45, 90));
        g.stroke(GlyphPen::arc(12, 12, 9.0, 140, 80));
        g.stroke(GlyphPen::arc(12, 12, 9.0, -40, 80));
        break;
    case AppIcon::wavingHand:
        drawWavingHand(g);
        break;
    case AppIcon::server:
        g.roundedRect(3.5, 4, 17, 7, 2);
        g.roundedRect(3.5, 13, 17, 7, 2);
        g.dot(7.2, 7.5, 1.1);
        g.dot(7.2, 16.5, 1.1);
        g.line(11, 7.5, 16.8, 7.5);
        g.line(11, 16.5, 16.8, 16.5);
        break;
    case AppIcon::book: {
        // A single path goes from the top of the spine round the left page, along the bottom, up
        // round the right page and back, and then adds the spine itself.
        QPainterPath pages({12.0, 6.5});
        pages.cubicTo(10.0, 5.0, 6.5, 4.6, 3.0, 5.0);
        pages.lineTo(3.0, 18.2);
        pages.cubicTo(6.5, 17.8, 10.0, 18.2, 12.0, 19.6);
        pages.cubicTo(14.0, 18.2, 17.5, 17.8, 21.0, 18.2);
        pages.lineTo(21.0, 5.0);
        pages.cubicTo(17.5, 4.6, 14.0, 5.0, 12.0, 6.5);
        pages.lineTo(12.0, 19.6);
        g.stroke(pages);
        break;
    }
    case AppIcon::inbox:
        g.roundedRect(3.5, 4.5, 17, 15, 2.5);
        g.polyline({{3.5, 13.0}, {8.0, 13.0}, {9.5, 15.6}, {14.5, 15.6}, {16.0, 13.0}, {20.5, 13.0}});
        break;
    case AppIcon::flag: {
        g.line(5.5, 3.5, 5.5, 21);
        QPainterPath cloth({5.5, 4.5});
        cloth.lineTo(18.5, 4.5);
        cloth.lineTo(15.5, 9.0);
        cloth.lineTo(18.5, 13.5);
        cloth.lineTo(5.5, 13.5);
        g.stroke(cloth);
        break;
    }
    case AppIcon::schedule:
        g.circle(12, 12, 9);
        g.polyline({{12.0, 7.0}, {12.0, 12.0}, {15.5, 14.2}});
        break;
    case AppIcon::person:
        drawPerson(g, 12, 8, 3.8, 4.8, 19.2, 20);
        break;
    case AppIcon::group:
        drawPerson(g, 9, 8.5, 3.3, 2.8, 15.2, 19.5);
        // Only part of the second head is drawn: the arc goes clockwise from 120 to -90 degrees
        // and leaves out the side facing the first person. With the half shoulder below, this
        // makes the second figure seem to stand behind the first.
        g.stroke(GlyphPen::arc(16.2, 8.5, 3.0, 120, -210));
        {
            QPainterPath back({17.6, 13.6});
            back.cubicTo(19.9, 14.1, 21.4, 15.8, 21.4, 19.5);
            g.stroke(back);
        }
        break;
    case AppIcon::place: {
        QPainterPath pin({12.0, 21.5});
        pin.cubicTo(8.0, 17.5, 5.0, 13.6, 5.0, 9.8);
        // The box is centred at (12, 9.8), which is also the centre of the small circle, so the
        // pin's rounded top and its hole stay concentric. Moving one means moving the other.
        pin.arcTo(QRectF(5.0, 2.8, 14.0, 14.0), 180, -180);
        pin.cubicTo(19.0, 13.6, 16.0, 17.5, 12.0, 21.5);
        g.stroke(pin);
        g.circle(12, 9.8, 2.6);
        break;
    }
    case AppIcon::description: {
        QPainterPath sheet({14.0, 3.0});
        sheet.lineTo(7.0, 3.0);
        sheet.quadTo(5.0, 3.0, 5.0, 5.0);
        sheet.lineTo(5.0, 19.0);
        sheet.quadTo(5.0, 21.0, 7.0, 21.0);
        sheet.lineTo(17.0, 21.0);
        sheet.quadTo(19.0, 21.0, 19.0, 19.0);
        sheet.lineTo(19.0, 8.0);
        // The closing line runs from (19, 8) back to (14, 3) and forms the cut corner; the
        // polyline after it adds the folded flap.
        sheet.closeSubpath();
        g.stroke(sheet);
        g.polyline({{14.0, 3.0}, {14.0, 8.0}, {19.0, 8.0}});
        g.line(8.5, 13, 15.5, 13);
        g.line(8.5, 16.5, 13.5, 16.5);
        break;
    }
    case AppIcon::folder: {
        QPainterPath folder({3.0, 18.0});
        folder.lineTo(3.0, 6.0);
        folder.quadTo(3.0, 4.5, 4.5, 4.5);
        folder.lineTo(9.0, 4.5);
        folder.lineTo(11.0, 7.0);
        folder.lineTo(19.5, 7.0);
        folder.quadTo(21.0, 7.0, 21.0, 8.5);
        folder.lineTo(21.0, 18.0);
        folder.quadTo(21.0, 19.5, 19.5, 19.5);
        folder.lineTo(4.5, 19.5);
        folder.quadTo(3.0, 19.5, 3.0, 18.0);
        g.stroke(folder);
        break;
    }
    case AppIcon::business:
        g.roundedRect(4, 3.5, 10, 17, 1.2);
        g.polyline({{14.0, 9.0}, {19.0, 9.0}, {19.5, 9.0}, {19.5, 20.5}});
        g.line(2.5, 20.5, 21.5, 20.5);
        for (double y : {7.0, 10.5, 14.0})
            for (double x : {7.0, 11.0})
                g.dot(x, y, 0.95);
        g.dot(16.8, 12.5, 0.95);
        g.dot(16.8, 16.0, 0.95);
        break;
    case AppIcon::checkCircle:
        g.circle(12, 12, 9);
        g.polyline({{8.0, 12.3}, {10.8, 15.0}, {16.0, 9.5}});
        break;
    case AppIcon::info:
        g.circle(12, 12, 9);
        g.line(12, 11, 12, 16.5);
        g.dot(12, 7.8, 1.15);
        break;
    case AppIcon::warning: {
        QPainterPath triangle({12.0, 3.5});
        triangle.lineTo(21.5, 20.0);
        triangle.lineTo(2.5, 20.0);
        triangle.closeSubpath();
        g.stroke(triangle);
        g.line(12, 9.5, 12, 14);
        g.dot(12, 17, 1.1);
        break;
    }
    case AppIcon::notifications: {
        QPainterPath bell({6.0, 17.0});
        bell.lineTo(6.0, 11.0);
        bell.cubicTo(6.0, 7.6, 8.7, 5.0, 12.0, 5.0);
        bell.cubicTo(15.3, 5.0, 18.0, 7.6, 18.0, 11.0);
        bell.lineTo(18.0, 17.0);
        g.stroke(bell);
        g.line(4.5, 17, 19.5, 17);
        g.line(12, 3, 12, 5);
        QPainterPath clapper({10.2, 19.8});
        clapper.cubicTo(10.8, 21.1, 13.2, 21.1, 13.8, 19.8);
        g.stroke(clapper);
        break;
    }
    case AppIcon::edit: {
        QPainterPath pencil({4.0, 20.0});
        pencil.lineTo(4.8, 15.8);
        pencil.lineTo(15.3, 5.3);
        pencil.quadTo(17.0, 3.6, 18.7, 5.3);
        pencil.quadTo(20.4, 7.0, 18.7, 8.7);
        pencil.lineTo(8.2, 19.2);
        pencil.closeSubpath();
        g.stroke(pencil);
        g.line(13.3, 7.3, 16.7, 10.7);
        break;
    }
    case AppIcon::highlight: {
        QPainterPath marker({7.0, 13.5});
        marker.lineTo(14.8, 4.6);
        marker.lineTo(19.4, 9.2);
        marker.lineTo(10.5, 17.0);
        marker.closeSubpath();
        // Starts the nib as a second subpath. It needs no line along the body, because closing the
        // first one already drew the edge from (10.5, 17.0) to (7.0, 13.5).
        marker.moveTo(7.0, 13.5);
        marker.lineTo(5.2, 17.2);
        marker.lineTo(6.8, 18.8);
        marker.lineTo(10.5, 17.0);
        g.stroke(marker);
        g.line(3.5, 21.2, 20.5, 21.2);
        break;
    }
    case AppIcon::stickyNote: {
        QPainterPath note({14.5, 20.0});
        note.lineTo(5.5, 20.0);
        note.quadTo(4.0, 20.0, 4.0, 18.5);
        note.lineTo(4.0, 5.5);
        note.quadTo(4.0, 4.0, 5.5, 4.0);
        note.lineTo(18.5, 4.0);
        note.quadTo(20.0, 4.0, 20.0, 5.5);
        note.lineTo(20.0, 14.5);
        // Closing draws the slanted edge from (20.0, 14.5) to (14.5, 20.0), and the polyline below
        // completes the turned-up corner.
        note.closeSubpath();
        g.stroke(note);
        g.polyline({{14.5, 20.0}, {14.5, 14.5}, {20.0, 14.5}});
        g.line(7.5, 8.5, 16.5, 8.5);
        g.line(7.5, 11.6, 13.0, 11.6);
        break;
    }
    case AppIcon::signature: {
        QPainterPath name({3.0, 16.0});
        name.cubicTo(5.0, 10.0, 7.0, 7.0, 8.2, 8.2);
        name.cubicTo(9.4, 9.4, 6.5, 15.5, 8.5, 15.8);
        name.cubicTo(10.0, 16.0, 11.0, 12.0, 12.3, 12.3);
        name.cubicTo(13.5, 12.6, 12.8, 15.5, 14.2, 15.5);
        name.cubicTo(15.3, 15.5, 16.0, 14.0, 17.0, 13.5);
        g.stroke(name);
        g.line(3, 20, 21, 20);
        break;
    }
    case AppIcon::download:
        g.line(12, 4, 12, 15);
        g.polyline({{7.5, 10.5}, {12.0, 15.0}, {16.5, 10.5}});
        g.line(5, 20, 19, 20);
        break;
    // Each track stops where its knob begins, so the rings stay empty inside. On the first row the
    // knob at x = 14 with radius 2 covers 12 to 16, and the lines end at 12 and resume at 16.
    // Moving a knob means moving both line ends.
    case AppIcon::tune:
        g.line(4, 7, 12, 7);
        g.line(16, 7, 20, 7);
        g.circle(14, 7, 2);
        g.line(4, 12, 6, 12);
        g.line(10, 12, 20, 12);
        g.circle(8, 12, 2);
        g.line(4, 17, 14, 17);
        g.line(18, 17, 20, 17);
        g.circle(16, 17, 2);
        break;
    case AppIcon::send: {
        QPainterPath plane({4.0, 4.5});
        plane.lineTo(20.5, 12.0);
        plane.lineTo(4.0, 19.5);
        plane.lineTo(6.5, 12.0);
        plane.closeSubpath();
        g.stroke(plane);
        g.line(6.5, 12, 13, 12);
        break;
    }
    case AppIcon::doneAll:
        g.polyline({{2.2, 12.5}, {6.7, 17.0}, {15.2, 8.5}});
        // The second tick begins to the right of the first one's long arm. The two are about 2.2
        // units apart there, just more than the line width, so a thin gap keeps them distinct.
        g.polyline({{11.5, 15.3}, {13.2, 17.0}, {21.8, 8.5}});
        break;
    case AppIcon::link: {
        QPainterPath rings({10.0, 8.0});
        rings.lineTo(7.0, 8.0);
        // The left half ring runs counter-clockwise from its top through the left side to the
        // bottom. The right one has the opposite sweep, so the two open towards each other and the
        // bar drawn last links them.
        rings.arcTo(QRectF(3.0, 8.0, 8.0, 8.0), 90, 180);
        rings.lineTo(10.0, 16.0);
        rings.moveTo(14.0, 8.0);
        rings.lineTo(17.0, 8.0);
        rings.arcTo(QRectF(13.0, 8.0, 8.0, 8.0), 90, -180);
        rings.lineTo(14.0, 16.0);
        g.stroke(rings);
        g.line(8.5, 12, 15.5, 12);
        break;
    }
    case AppIcon::menu:
        for (double y : {6.5, 12.0, 17.5})
            g.line(4, y, 20, y);
        break;
    case AppIcon::chat: {
        QPainterPath bubble({7.0, 4.5});
        bubble.lineTo(17.0, 4.5);
        bubble.quadTo(20.0, 4.5, 20.0, 7.5);
        bubble.lineTo(20.0, 13.5);
        bubble.quadTo(20.0, 16.5, 17.0, 16.5);
        bubble.lineTo(9.5, 16.5);
        bubble.lineTo(5.0, 20.0);
        bubble.lineTo(5.0, 16.3);
        bubble.quadTo(4.0, 15.6, 4.0, 13.5);
        bubble.lineTo(4.0, 7.5);
        bubble.quadTo(4.0, 4.5, 7.0, 4.5);
        g.stroke(bubble);
        g.line(8, 9, 16, 9);
        g.line(8, 12.3, 13.5, 12.3);
        break;
    }
    case AppIcon::call: {
        QPainterPath handset({6.2, 3.8});
        handset.lineTo(8.8, 3.8);
        handset.lineTo(10.2, 8.2);
        handset.lineTo(8.0, 10.0);
        handset.quadTo(9.8, 13.8, 14.0, 16.0);
        handset.lineTo(15.8, 13.8);
        handset.lineTo(20.2, 15.2);
        handset.lineTo(20.2, 17.8);
        handset.quadTo(20.2, 20.2, 17.8, 20.2);
        handset.quadTo(4.0, 19.0, 3.8, 6.2);
        handset.quadTo(3.8, 3.8, 6.2, 3.8);
        g.stroke(handset);
        break;
    }
    case AppIcon::smartToy:
        g.roundedRect(5, 8, 14, 11, 3);
        g.line(12, 4.5, 12, 8);
        g.dot(12, 4, 1.2);
        g.dot(9.3, 12.8, 1.3);
        g.dot(14.7, 12.8, 1.3);
        g.line(9.5, 16, 14.5, 16);
        g.line(2.8, 12, 2.8, 15);
        g.line(21.2, 12, 21.2, 15);
        break;
    case AppIcon::logout: {
        QPainterPath door({10.0, 4.0});
        door.lineTo(7.0, 4.0);
        door.quadTo(4.5, 4.0, 4.5, 6.5);
        door.lineTo(4.5, 17.5);
        door.quadTo(4.5, 20.0, 7.0, 20.0);
        door.lineTo(10.0, 20.0);
        g.stroke(door);
        g.line(9.5, 12, 20, 12);
        g.polyline({{16.0, 8.0}, {20.0, 12.0}, {16.0, 16.0}});
        break;
    }
    case AppIcon::apps:
        for (double x : {6.0, 12.0, 18.0}) {
            for (double y : {6.0, 12.0, 18.0})
                g.dot(x, y, 1.9);
        }
        break;
    case AppIcon::check:
        g.polyline({{4.5, 12.5}, {9.5, 17.5}, {19.5, 7.0}});
        break;
    case AppIcon::sparkle: {
        // Draws a four-pointed star whose tips lie `r` from the centre. Every edge has the centre
        // as its control point, which pulls it inwards and makes the sides concave. The default
        // edge of fill() rounds the tips and adds about 0.5 to their reach.
        const auto star = [&g](double cx, double cy, double r) {
            QPainterPath p({cx, cy - r});
            p.quadTo(cx, cy, cx + r, cy);
            p.quadTo(cx, cy, cx, cy + r);
            p.quadTo(cx, cy, cx - r, cy);
            p.quadTo(cx, cy, cx, cy - r);
            g.fill(p);
        };
        star(10, 13, 7.5);
        star(18.5, 5.5, 3.2);
        break;
    }
    case AppIcon::ballot:
        g.roundedRect(4, 10.5, 16, 9.5, 2);
        g.line(8, 10.5, 8, 7.5);
        g.roundedRect(8, 3.5, 8, 7, 1.2);
        g.line(10, 7, 14, 7);
        break;
    case AppIcon::expandMore:
        g.polyline({{7.0, 9.5}, {12.0, 14.5}, {17.0, 9.5}});
        break;
    case AppIcon::fingerprint:
        // The three arcs run clockwise over the top around slightly lower centres as they get
        // smaller. The innermost ends at (9, 13.5) and (15, 13.5), where the two outer vertical
        // lines take over.
        g.stroke(GlyphPen::arc(12, 12.5, 8.5, 200, -220));
        g.stroke(GlyphPen::arc(12, 13, 5.8, 195, -210));
        g.stroke(GlyphPen::arc(12, 13.5, 3.0, 180, -180));
        g.line(9.0, 13.5, 9.0, 17.5);
        g.line(15.0, 13.5, 15.0, 19.0);
        g.line(12.0, 13.5, 12.0, 21.0);
        break;
    case AppIcon::videocam: {
        g.roundedRect(3, 7, 12.5, 10, 2);
        QPainterPath lens({15.5, 10.5});
        lens.lineTo(20.5, 7.5);
        lens.lineTo(20.5, 16.5);
        lens.lineTo(15.5, 13.5);
        g.stroke(lens);
        break;
    }
    case AppIcon::cast: {
        QPainterPath screen({3.0, 8.0});
        screen.lineTo(3.0, 6.0);
        screen.quadTo(3.0, 4.5, 4.5, 4.5);
        screen.lineTo(19.5, 4.5);
        screen.quadTo(21.0, 4.5, 21.0, 6.0);
        screen.lineTo(21.0, 18.0);
        screen.quadTo(21.0, 19.5, 19.5, 19.5);
        screen.lineTo(14.0, 19.5);
        g.stroke(screen);
        // Both waves are quarter circles around the screen's lower left corner, running from
        // straight up to the right. The outline leaves that corner open between (3, 8) and (14,
        // 19.5), and the larger wave, ending at (3, 12) and (10.5, 19.5), fits in the gap.
        g.stroke(GlyphPen::arc(3, 19.5, 7.5, 90, -90));
        g.stroke(GlyphPen::arc(3, 19.5, 4.0, 90, -90));
        g.dot(3.6, 18.9, 1.1);
        break;
    }
    case AppIcon::shieldCheck:
    case AppIcon::shieldBlocked:
    case AppIcon::shieldQuestion: {
        QPainterPath shield({12.0, 2.8});
        shield.lineTo(19.5, 5.8);
        shield.lineTo(19.5, 11.0);
        shield.cubicTo(19.5, 15.8, 16.3, 19.5, 12.0, 21.2);
        shield.cubicTo(7.7, 19.5, 4.5, 15.8, 4.5, 11.0);
        shield.lineTo(4.5, 5.8);
        shield.closeSubpath();
        g.stroke(shield);
        // The last branch stands for shieldBlocked and draws the cross. Another shield added to
        // the labels above would get the cross as well unless it has a branch of its own.
        if (glyph == AppIcon::shieldCheck) {
            g.polyline({{8.6, 11.8}, {11.0, 14.2}, {15.6, 9.4}});
        } else if (glyph == AppIcon::shieldQuestion) {
            QPainterPath hook({9.8, 9.6});
            hook.cubicTo(9.8, 6.8, 14.4, 6.8, 14.4, 9.4);
            hook.cubicTo(14.4, 11.4, 12.0, 11.2, 12.0, 13.4);
            g.stroke(hook, kLine * 0.9);
            g.dot(12.0, 16.2, 1.1);
        } else {
            g.line(9.3, 9.0, 14.7, 14.4);
            g.line(14.7, 9.0, 9.3, 14.4);
        }
        break;
    }
    case AppIcon::mail:
        g.roundedRect(3, 5.5, 18, 13, 2);
        g.polyline({{3.8, 7.0}, {12.0, 12.8}, {20.2, 7.0}});
        break;
    case AppIcon::deleteOutline: {
        g.line(4.5, 6.5, 19.5, 6.5);
        g.polyline({{9.5, 6.5}, {9.5, 4.0}, {14.5, 4.0}, {14.5, 6.5}});
        QPainterPath bin({6.5, 6.5});
        bin.lineTo(7.5, 19.0);
        bin.quadTo(7.6, 20.5, 9.0, 20.5);
        bin.lineTo(15.0, 20.5);
        bin.quadTo(16.4, 20.5, 16.5, 19.0);
        bin.lineTo(17.5, 6.5);
        g.stroke(bin);
        g.line(10.3, 10.0, 10.5, 17.0);
        g.line(13.7, 10.0, 13.5, 17.0);
        break;
    }
    case AppIcon::lockFilled: {
        QPainterPath body;
        body.addRoundedRect(QRectF(5, 10.5, 14, 10), 2.4, 2.4);
        // The default edge adds 0.5 on each side, so the 14 by 10 body appears as 15 by 11. The
        // shackle has the same points as in the outlined lock, so the two glyphs line up when one
        // replaces the other.
        g.fill(body);
        QPainterPath shackle({8.0, 10.5});
        shackle.lineTo(8.0, 7.5);
        shackle.arcTo(QRectF(8.0, 3.5, 8.0, 8.0), 180, -180);
        shackle.lineTo(16.0, 10.5);
        g.stroke(shackle);
        break;
    }
    case AppIcon::visibility:
    case AppIcon::visibilityOff: {
        QPainterPath eye({2.5, 12.0});
        eye.cubicTo(5.0, 7.0, 8.5, 5.0, 12.0, 5.0);
        eye.cubicTo(15.5, 5.0, 19.0, 7.0, 21.5, 12.0);
        eye.cubicTo(19.0, 17.0, 15.5, 19.0, 12.0, 19.0);
        eye.cubicTo(8.5, 19.0, 5.0, 17.0, 2.5, 12.0);
        g.stroke(eye);
        g.circle(12, 12, 3.2);
        // This slash is drawn straight over the eye, without the cleared band that drawCloudOff
        // makes. The wifiOff, searchOff and phoneOff glyphs do likewise.
        if (glyph == AppIcon::visibilityOff)
            g.line(4.0, 3.5, 20.0, 20.5);
        break;
    }
    case AppIcon::add:
        g.line(12, 5, 12, 19);
        g.line(5, 12, 19, 12);
        break;
    case AppIcon::zoomIn:
        g.circle(10.5, 10.5, 6.5);
        g.line(15.3, 15.3, 20.2, 20.2);
        g.line(10.5, 7.5, 10.5, 13.5);
        g.line(7.5, 10.5, 13.5, 10.5);
        break;
    case AppIcon::zoomOut:
        g.circle(10.5, 10.5, 6.5);
        g.line(15.3, 15.3, 20.2, 20.2);
        g.line(7.5, 10.5, 13.5, 10.5);
        break;
    case AppIcon::wifi:
        drawWifi(g);
        break;
    case AppIcon::wifiOff:
        drawWifi(g);
        g.line(3.5, 3.5, 20.5, 20.5);
        break;
    case AppIcon::searchOff:
        g.circle(10.5, 10.5, 6.5);
        g.line(15.3, 15.3, 20.2, 20.2);
        g.line(3.5, 3.5, 20.5, 20.5);
        break;
    case AppIcon::cloudDone: {
        g.stroke(cloudShape());
        QPainterPath tick({9.6, 14.0});
        tick.lineTo(11.6, 16.0);
        tick.lineTo(15.2, 12.2);
        g.stroke(tick, kLine * 0.9);
        break;
    }
    case AppIcon::moreVert:
        for (double y : {5.5, 12.0, 18.5})
            g.dot(12, y, 2.0);
        break;
    case AppIcon::fullscreen:
        g.polyline({{4.5, 9.5}, {4.5, 4.5}, {9.5, 4.5}});
        g.polyline({{14.5, 4.5}, {19.5, 4.5}, {19.5, 9.5}});
        g.polyline({{19.5, 14.5}, {19.5, 19.5}, {14.5, 19.5}});
        g.polyline({{9.5, 19.5}, {4.5, 19.5}, {4.5, 14.5}});
        break;
    case AppIcon::gridView:
        for (double x : {4.5, 13.5}) {
            for (double y : {4.5, 13.5}) {
                QPainterPath cell;
                cell.addRoundedRect(QRectF(x, y, 6, 6), 1, 1);
                g.stroke(cell);
            }
        }
        break;
    case AppIcon::expandLess:
        g.polyline({{7.0, 14.5}, {12.0, 9.5}, {17.0, 14.5}});
        break;
    case AppIcon::camera:
        g.polyline({{8.0, 7.0}, {9.5, 4.8}, {14.5, 4.8}, {16.0, 7.0}});
        g.roundedRect(3, 7, 18, 12.5, 2.2);
        g.circle(12, 13.2, 3.4);
        break;
    case AppIcon::image:
        g.roundedRect(3.5, 4.5, 17, 15, 2);
        g.circle(9, 9.5, 1.6);
        g.polyline({{4.5, 17.5}, {10.0, 12.5}, {13.5, 15.5}, {16.0, 13.0}, {19.5, 16.5}});
        break;
    case AppIcon::darkMode: {
        QPainterPath moon({15.5, 3.8});
        moon.cubicTo(9.0, 4.5, 7.2, 13.8, 12.6, 17.5);
        moon.cubicTo(15.2, 19.3, 18.6, 19.0, 20.6, 17.0);
        moon.cubicTo(15.0, 22.8, 4.2, 19.8, 4.2, 12.0);
        moon.cubicTo(4.2, 7.0, 9.5, 3.2, 15.5, 3.8);
        g.stroke(moon);
        break;
    }
    case AppIcon::translate:
        g.line(3.5, 6.0, 12.5, 6.0);
        g.line(8.0, 4.0, 8.0, 6.0);
        g.polyline({{11.0, 6.0}, {9.0, 11.0}, {4.5, 14.5}});
        g.line(6.5, 9.0, 11.5, 13.5);
        g.polyline({{12.5, 20.0}, {16.25, 10.5}, {20.0, 20.0}});
        g.line(13.8, 16.8, 18.7, 16.8);
        break;
    case AppIcon::gavel:
        g.line(9.0, 5.5, 15.5, 12.0);
        g.line(6.0, 8.5, 12.5, 15.0);
        g.line(7.5, 7.0, 14.0, 13.5);
        g.line(12.5, 10.5, 19.5, 17.5);
        g.line(4.0, 20.0, 13.0, 20.0);
        break;
    case AppIcon::devices:
        g.polyline({{3.5, 16.5}, {3.5, 5.5}, {17.5, 5.5}, {17.5, 8.0}});
        g.line(2.0, 18.5, 13.0, 18.5);
        g.roundedRect(15, 10, 6.5, 10, 1.2);
        break;
    case AppIcon::phone:
    case AppIcon::phoneOff:
        g.roundedRect(7, 2.8, 10, 18.4, 2);
        g.line(10.8, 18.2, 13.2, 18.2);
        if (glyph == AppIcon::phoneOff)
            g.line(3.5, 3.5, 20.5, 20.5);
        break;
    case AppIcon::laptop:
        g.roundedRect(5, 5.5, 14, 10, 1.2);
        g.line(2.5, 18.5, 21.5, 18.5);
        break;
    case AppIcon::globe: {
        g.circle(12, 12, 8.6);
        g.line(3.6, 12, 20.4, 12);
        QPainterPath meridian;
        // The ellipse has the circle's vertical radius, 8.6, so the meridian touches the globe's
        // outline at the top and bottom.
        meridian.addEllipse(QPointF(12, 12), 3.8, 8.6);
        g.stroke(meridian);
        break;
    }
    case AppIcon::copy:
        g.roundedRect(8.5, 8.5, 11.5, 12.5, 1.6);
        // Only the parts of the rear sheet that show are drawn; the line stops at both ends before
        // it reaches the front sheet.
        g.polyline({{15.5, 5.5}, {15.5, 3.5}, {4.0, 3.5}, {4.0, 16.5}, {6.0, 16.5}});
        break;
    case AppIcon::save: {
        // A floppy disk: the body with its cut corner, the label slot and the shutter.
        QPainterPath body({4.0, 4.0});
        body.lineTo(16.5, 4.0);
        body.lineTo(20.0, 7.5);
        body.lineTo(20.0, 20.0);
        body.lineTo(4.0, 20.0);
        body.closeSubpath();
        g.stroke(body);
        g.polyline({{8.0, 4.0}, {8.0, 8.5}, {15.0, 8.5}, {15.0, 4.0}});
        g.roundedRect(7.5, 13.0, 9.0, 7.0, 1.0);
        break;
    }
    case AppIcon::error:
        g.circle(12, 12, 9);
        g.line(12, 7.5, 12, 13);
        g.dot(12, 16.4, 1.15);
        break;
    case AppIcon::record:
        g.dot(12, 12, 7);
        break;
    }
}

// Paints the glyph anew at whatever size and pixel ratio the icon is asked for.
class GlyphIconEngine : public QIconEngine {
public:
    // The colour comes as a function rather than a value, so it can differ from one paint to the
    // next. It must not be empty, because paint calls it unchecked and an empty std::function
    // throws.
    GlyphIconEngine(AppIcon::Glyph glyph, std::function<QColor()> color)
        : _glyph(glyph)
        , _color(std::move(color))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // Asked for on every paint, so an existing icon takes on a changed colour the next time it
        // is drawn. The layout direction below is read at the same moment for the same effect.
        QColor color = _color();
        // Scales the colour's own alpha instead of setting a fixed one, so a colour at 0.5 ends at
        // 0.19. The other modes, and the on or off state, look the same as the normal icon.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.38f);
        AppIcon::paint(*painter, rect, _glyph, color, QGuiApplication::isRightToLeft());
    }

    // Treats the size as plain pixels, with a device pixel ratio of one.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // `size` counts device-independent units: 24 by 24 at scale 2 allocates 48 by 48 pixels,
        // while the painter still works in a 24 by 24 area.
        QPixmap pixmap(size * scale);
        // Must come before the painter is created, which takes its coordinate scale from the
        // pixmap's ratio. The fill is needed as well, since a new pixmap's contents are undefined.
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // QIcon calls this when a shared icon has to be detached. The caller owns the result, which
    // has its own copy of the colour function.
    QIconEngine* clone() const override { return new GlyphIconEngine(_glyph, _color); }

private:
    AppIcon::Glyph _glyph;
    std::function<QColor()> _color;
};

} // namespace

// Lists the glyphs that AppIcon::paint flips in right-to-left layouts. Any glyph not named here
// keeps its shape, so a new one that should be mirrored has to be added.
bool AppIcon::isDirectional(Glyph glyph)
{
    switch (glyph) {
    case chevronForward:
    case chevronBack:
    case arrowBack:
    case login:
    case send:
        return true;
    default:
        return false;
    }
}

void AppIcon::paint(QPainter& painter, const QRectF& rect, Glyph glyph, const QColor& color, bool rightToLeft)
{
    if (glyph == none)
        return;
    // The shorter side sets the scale, so the glyph keeps its proportions and sits in the middle:
    // a 48 by 24 rectangle gives scale 1 with 12 units free on the left and right.
    const double side = std::min(rect.width(), rect.height());
    // Saves the transform, render hints, pen and brush, which are all changed below. The early
    // return for `none` comes before this, so each save has its restore.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center());
    painter.scale(side / kGrid, side / kGrid);
    // The flip has to happen while the origin is at the centre of the rectangle, between the two
    // translations; elsewhere it would throw the glyph out of place. A point at grid x = 9 is 3
    // left of the middle and ends up 3 right of it, at 15.
    if (rightToLeft && isDirectional(glyph))
        painter.scale(-1, 1);
    // Moves the origin from the centre to the grid's top left corner, so glyph coordinates run
    // from 0 to 24. In a 48 by 48 rectangle at (0, 0), grid point (12, 12) lands on (24, 24).
    painter.translate(-kGrid / 2, -kGrid / 2);
    GlyphPen pen(painter, color);
    drawGlyph(pen, glyph);
    painter.restore();
}

QIcon AppIcon::icon(Glyph glyph, std::function<QColor()> color)
{
    // The QIcon takes ownership of the engine and deletes it.
    return QIcon(new GlyphIconEngine(glyph, std::move(color)));
}

QIcon AppIcon::icon(Glyph glyph, const QColor& color)
{
    // Captures the colour by value, so the icon doesn't depend on the caller's object and keeps
    // this colour for good. Use the other overload when the colour may change later.
    return icon(glyph, [color] { return color; });
}

} // namespace quorvel
