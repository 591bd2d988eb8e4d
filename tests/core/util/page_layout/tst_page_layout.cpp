/*
 * Checks the width at which a page counts as wide and the placing of a child whose width is capped
 * inside a wider area. The expected rectangles follow the layout direction: spare width lies to
 * the right of the child in left-to-right and to its left in right-to-left.
 */
#include "core/widgets/content_width_limiter.h"
#include "core/widgets/responsive.h"

#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

class PageLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void isWide_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // 599 and 600 sit on either side of the limit, which itself counts as wide.
        QTest::newRow("599") << 599 << false;
        QTest::newRow("600") << 600 << true;
        QTest::newRow("1600") << 1600 << true;
    }
    void isWide()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QCOMPARE(quorvel::isWide(width), wide);
        // Asked through a widget deep inside the window, the window's width decides.
        QWidget window;
        auto* inner = new QWidget(&window);
        // At 100 this widget alone would never be wide, so a true result can only come from the
        // window.
        inner->resize(100, 100);
        window.resize(width, 400);
        QCOMPARE(quorvel::isWide(inner), wide);
    }

    void limiter_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QRect>("childGeometry");
        QTest::newRow("narrower than the maximum fills")
            << 1000 << ContentWidthLimiter::kPageMaxWidth << Qt::LeftToRight << QRect(0, 0, 1000, 500);
        QTest::newRow("wider is limited at the left")
            << 1600 << ContentWidthLimiter::kPageMaxWidth << Qt::LeftToRight << QRect(0, 0, 1320, 500);
        // The child keeps its right edge at the window's: 1600 - 1320 = 280 is its left.
        QTest::newRow("wider is limited at the right in right-to-left")
            << 1600 << ContentWidthLimiter::kPageMaxWidth << Qt::RightToLeft << QRect(280, 0, 1320, 500);
        QTest::newRow("form width") << 800 << ContentWidthLimiter::kFormMaxWidth << Qt::LeftToRight
                                    << QRect(0, 0, 560, 500);
        // No width is spare, so right-to-left gives the same place: 560 - 560 = 0.
        QTest::newRow("exactly the maximum")
            << 560 << ContentWidthLimiter::kFormMaxWidth << Qt::RightToLeft << QRect(0, 0, 560, 500);
    }
    void limiter()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, maxWidth);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QRect, childGeometry);
        QWidget window;
        window.setLayoutDirection(direction);
        auto* column = new QVBoxLayout(&window);
        // The layout's default margins would shift and shrink the limiter, and the expected
        // rectangles start at 0.
        column->setContentsMargins(0, 0, 0, 0);
        auto* child = new QWidget;
        auto* limiter = new ContentWidthLimiter(child, maxWidth);
        // Adding it to the layout makes the limiter a child of the window, which deletes it at the
        // end of the function.
        column->addWidget(limiter);
        window.resize(windowWidth, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(child->geometry(), childGeometry);
    }

    void limiterFollowsADirectionChange()
    {
        QWidget window;
        auto* child = new QWidget;
        auto* limiter = new ContentWidthLimiter(child, 100, &window);
        limiter->resize(300, 50);
        window.show();
        QCOMPARE(child->geometry(), QRect(0, 0, 100, 50));
        // Nothing is resized here, so the limiter has to place its child anew on the direction
        // change alone: 300 - 100 = 200.
        window.setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(child->geometry(), QRect(200, 0, 100, 50));
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::PageLayoutTest)
#include "tst_page_layout.moc"
