#include "core/widgets/kit_modal_sheet.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

class KitModalSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void panelHeight_data()
    {
        QTest::addColumn<int>("contentHeight");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("start"); // below 0: none
        // Below 0: the panel fits the content (taller than it, below the cap).
        QTest::addColumn<int>("expected");
        QTest::newRow("fits short content") << 200 << 0.85 << 0.0 << -1.0 << -1;
        QTest::newRow("tall content stops at the default cap") << 3000 << 0.85 << 0.0 << -1.0 << 850;
        QTest::newRow("tall content stops at a wider cap") << 3000 << 0.92 << 0.0 << -1.0 << 920;
        QTest::newRow("a start share whatever the content") << 200 << 0.95 << 0.4 << 0.62 << 620;
        QTest::newRow("a start above the range is clamped") << 200 << 0.9 << 0.4 << 0.99 << 900;
        QTest::newRow("a start below the range is clamped") << 3000 << 0.9 << 0.4 << 0.1 << 400;
    }
    void panelHeight()
    {
        QFETCH(int, contentHeight);
        QFETCH(double, max);
        QFETCH(double, min);
        QFETCH(double, start);
        QFETCH(int, expected);
        QWidget window;
        window.resize(800, 1000);
        window.show();
        auto* content = new QWidget;
        content->setFixedHeight(contentHeight);
        const KitSheetHeight height =
            start >= 0 ? KitSheetHeight::draggable(start, min, max) : KitSheetHeight::fitting(max);
        KitModalSheet* sheet = KitModalSheet::open(&window, content, height);
        const int panel = sheet->panel()->height();
        if (expected < 0) {
            QVERIFY2(panel > contentHeight && panel < int(1000 * max), qPrintable(QString::number(panel)));
            QCOMPARE(sheet->heightShare(), 0.0);
        } else {
            QCOMPARE(panel, expected);
        }
        // The bottom edge stays on the window's.
        QCOMPARE(sheet->panel()->geometry().bottom(), window.height() - 1);
        // A taller window keeps the shares.
        window.resize(800, 1200);
        if (expected >= 0)
            QTRY_COMPARE(sheet->panel()->height(), qRound(expected * 1.2));
        sheet->dismiss();
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::KitModalSheetTest)
#include "tst_kit_modal_sheet.moc"
