/*
 * Paints strokes and a signature canvas into in-memory images and checks single pixels, while the
 * path geometry and the repaint decision are checked on their return values. Each function ending
 * in _data fills the rows that the test of the same name fetches by column name. The shape rows go
 * through painted() and inked(); signatureCanvas paints its own image because its painter takes
 * only the strokes.
 */
#include "core/widgets/stroke_painter.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <limits>

using namespace quorvel;

namespace {

const QColor kInk(200, 0, 0);

QImage painted(const StrokeList& strokes, double width)
{
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    SmoothStrokePainter(std::make_shared<const StrokeList>(strokes), kInk, width).paint(p, image.size());
    return image;
}

// Accepts kInk (200, 0, 0) and rejects white, whose green is 255. An edge pixel half covered by
// ink is about (227, 127, 127) and counts as blank, so probe points should lie well inside or
// outside a stroke.
bool inked(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.red() > 150 && c.green() < 100;
}

} // namespace

class StrokePainterTest : public QObject {
    Q_OBJECT

private slots:
    void shapes_data();
    void shapes();
    void threePointPath();
    void repaintRule_data();
    void repaintRule();
    void signatureCanvas();
};

void StrokePainterTest::shapes_data()
{
    QTest::addColumn<StrokeList>("strokes");
    QTest::addColumn<QPoint>("inkAt");
    QTest::addColumn<QPoint>("blankAt");

    // A dot as wide as the line: inked 4 px from its centre with width 10, blank 7 px away.
    QTest::newRow("one point is a dot") << StrokeList{{QPointF(50, 50)}} << QPoint(54, 50) << QPoint(57, 50);
    // Width 10 covers y from 45 to 55, so y 60 is clear of the line.
    QTest::newRow("two points a straight segment")
        << StrokeList{{QPointF(10, 50), QPointF(90, 50)}} << QPoint(50, 50) << QPoint(50, 60);
    QTest::newRow("an empty stroke hides nothing after it")
        << StrokeList{{}, {QPointF(20, 20), QPointF(20, 80)}} << QPoint(20, 50) << QPoint(30, 50);
    // The curve passes (45, 40) halfway and never reaches the recorded point (50, 10).
    QTest::newRow("three points bend towards the middle point")
        << StrokeList{{QPointF(10, 90), QPointF(50, 10), QPointF(90, 90)}} << QPoint(45, 40)
        << QPoint(50, 12);
}

void StrokePainterTest::shapes()
{
    QFETCH(StrokeList, strokes);
    QFETCH(QPoint, inkAt);
    QFETCH(QPoint, blankAt);
    // The distances in the rows assume this width; another value means choosing new probe points.
    const QImage image = painted(strokes, 10);
    QVERIFY(inked(image, inkAt.x(), inkAt.y()));
    QVERIFY(!inked(image, blankAt.x(), blankAt.y()));
}

void StrokePainterTest::threePointPath()
{
    const QPointF p0(0, 0), p1(10, 20), p2(30, 20);
    const QPainterPath path = SmoothStrokePainter::smoothPath({p0, p1, p2});
    // Move to p0, one quadratic curve (kept as a cubic) controlled by p1 ending at the midpoint of p1
    // and p2, then a straight line to p2.
    QCOMPARE(path.elementCount(), 5);
    QCOMPARE(path.elementAt(0).type, QPainterPath::MoveToElement);
    QCOMPARE(QPointF(path.elementAt(0)), p0);
    const QPointF mid(20, 20);
    // A cubic takes three elements, two control points and the end, so the closing line is at
    // index 4.
    QCOMPARE(path.elementAt(1).type, QPainterPath::CurveToElement);
    // A quadratic becomes a cubic by moving each end two thirds of the way to its control point:
    // here about (6.67, 13.33), and (13.33, 20) from the other end.
    QCOMPARE(QPointF(path.elementAt(1)), p0 + (p1 - p0) * 2.0 / 3.0);
    QCOMPARE(QPointF(path.elementAt(2)), mid + (p1 - mid) * 2.0 / 3.0);
    QCOMPARE(QPointF(path.elementAt(3)), mid);
    QCOMPARE(path.elementAt(4).type, QPainterPath::LineToElement);
    QCOMPARE(QPointF(path.elementAt(4)), p2);
}

void StrokePainterTest::repaintRule_data()
{
    QTest::addColumn<bool>("sameList");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("repaint");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("same list, colour and width") << true << kInk << 3.0 << false;
    // Equal content is not enough to skip a repaint; the list must be the same object.
    QTest::newRow("an equal copy of the list") << false << kInk << 3.0 << true;
    QTest::newRow("another colour") << true << QColor(Qt::blue) << 3.0 << true;
    QTest::newRow("another width") << true << kInk << 3.5 << true;
    QTest::newRow("width not a number") << true << kInk << nan << true;
}

void StrokePainterTest::repaintRule()
{
    QFETCH(bool, sameList);
    QFETCH(QColor, color);
    QFETCH(double, width);
    QFETCH(bool, repaint);
    const auto strokes = std::make_shared<const StrokeList>(StrokeList{{QPointF(1, 1), QPointF(2, 2)}});
    // NaN is unequal even to itself, so that row gives both painters a NaN width and still expects
    // a repaint.
    const SmoothStrokePainter previous(strokes, kInk, std::isnan(width) ? width : 3.0);
    const SmoothStrokePainter next(sameList ? strokes : std::make_shared<const StrokeList>(*strokes), color,
                                   width);
    QCOMPARE(next.shouldRepaint(previous), repaint);
}

void StrokePainterTest::signatureCanvas()
{
    QCOMPARE(SignatureCanvasPainter::guideLine(QSizeF(400, 200)), QLineF(16, 148, 384, 148));
    auto strokes = std::make_shared<StrokeList>(StrokeList{{QPointF(100, 40), QPointF(300, 40)}});
    QImage image(400, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The scope ends the painter before the pixels are read.
        QPainter p(&image);
        SignatureCanvasPainter(strokes).paint(p, image.size());
    }
    QCOMPARE(image.pixel(200, 148), SignatureCanvasPainter::kGuideColor);
    // x 8 lies left of the guide line's start at 16, so the background must show.
    QCOMPARE(image.pixel(8, 148), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(200, 40), SignatureCanvasPainter::kInkColor);
    // Both painters share one list and still ask for a repaint, unlike SmoothStrokePainter. The
    // list is not const here, so its points can change while the pointer stays the same.
    QVERIFY(SignatureCanvasPainter(strokes).shouldRepaint(SignatureCanvasPainter(strokes)));
}

QTEST_MAIN(StrokePainterTest)
#include "tst_stroke_painter.moc"
