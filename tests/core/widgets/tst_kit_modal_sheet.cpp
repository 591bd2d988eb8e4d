/*
 * Checks the size and place of a modal sheet's panel, and the outline, backdrop and buttons of a
 * dialog. The sheet test opens a sheet in a window 1000 high, compares the panel with a share of
 * that height, then enlarges the window to see the share kept. The dialog test takes pictures
 * before and after opening, so that dimming and outline can be judged by their pixels. Both use
 * real windows, and what settles only later in the event loop is checked with the QTRY macros.
 */
#include "core/theme/app_theme.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/kit_dialog_frame.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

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
        // 0.62 of the 1000 pixel window is 620, although the content needs only 200: a start share
        // ignores the content.
        QTest::newRow("a start share whatever the content") << 200 << 0.95 << 0.4 << 0.62 << 620;
        // The start is held between min and max: 0.99 falls to 0.9 and gives 900, while 0.1 in the
        // next row rises to 0.4 and gives 400.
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
        // A start of 0 or more selects a draggable sheet. Otherwise the panel fits its content up
        // to `max`, and `min` is not used.
        const KitSheetHeight height =
            start >= 0 ? KitSheetHeight::draggable(start, min, max) : KitSheetHeight::fitting(max);
        KitModalSheet* sheet = KitModalSheet::open(&window, content, height);
        const int panel = sheet->panel()->height();
        if (expected < 0) {
            // The panel adds something around the content, so it must be taller than 200 but stay
            // under the cap of 850.
            QVERIFY2(panel > contentHeight && panel < int(1000 * max), qPrintable(QString::number(panel)));
            // A share of 0 marks a panel whose height comes from its content.
            QCOMPARE(sheet->heightShare(), 0.0);
        } else {
            QCOMPARE(panel, expected);
        }
        // The bottom edge stays on the window's.
        QCOMPARE(sheet->panel()->geometry().bottom(), window.height() - 1);
        // A taller window keeps the shares.
        window.resize(800, 1200);
        // The window grew from 1000 to 1200, so 620 becomes 744. The new size may arrive through
        // the event loop, hence the waiting compare.
        if (expected >= 0)
            QTRY_COMPARE(sheet->panel()->height(), qRound(expected * 1.2));
        sheet->dismiss();
    }

    // A dialog stands out from the page in both appearances: outlined, over a dimmed window, its
    // buttons of one height; closing it takes the scrim away.
    void dialogsHaveAFrameAndABackdrop_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void dialogsHaveAFrameAndABackdrop()
    {
        QFETCH(bool, dark);
        const AppThemeData& theme = dark ? AppTheme::dark() : AppTheme::light();
        AppTheme::apply(theme);
        QWidget window;
        window.setObjectName(u"page"_s);
        window.setAutoFillBackground(true);
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Sampled before the dialog opens, at the same point as later, so that only the backdrop
        // can account for a difference.
        const QColor page = window.grab().toImage().pixelColor(400, 300);

        auto* dialog =
            new ConfirmDialog(u"Delete note"_s, u"The note goes for good."_s, u"Delete"_s, &window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // `open()` returns at once, whereas `exec()` would hold the test until the dialog was
        // closed.
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QWidget* backdrop = KitDialogFrame::backdropOf(dialog);
        QVERIFY(backdrop && backdrop->isVisible());
        QCOMPARE(backdrop->geometry(), window.rect());
        // Grabbing the window leaves out the dialog, which is a window of its own, so the centre
        // pixel shows the dimmed page.
        const QColor dimmed = window.grab().toImage().pixelColor(400, 300);
        QVERIFY2(dimmed.lightness() < page.lightness(),
                 qPrintable(dimmed.name() + u" not darker than "_s + page.name()));

        QWidget* outline = KitDialogFrame::outlineOf(dialog);
        QVERIFY(outline);
        const QImage drawn = dialog->grab().toImage();
        // `rgb()` always gives full alpha, which matches the pixels of the opaque outline on the
        // left, top and right edges.
        const QRgb outlineColour = theme.scheme.outline.rgb();
        QCOMPARE(drawn.pixel(0, drawn.height() / 2), outlineColour);
        QCOMPARE(drawn.pixel(drawn.width() / 2, 0), outlineColour);
        QCOMPARE(drawn.pixel(drawn.width() - 1, drawn.height() / 2), outlineColour);
        // A point inside the dialog must differ, otherwise a dialog filled entirely with the
        // outline colour would pass.
        QVERIFY(drawn.pixel(drawn.width() / 2, drawn.height() / 2 - 40) != outlineColour);
        // The outline stands out from the page under it.
        QVERIFY(KitPalette::contrast(theme.scheme.outline, KitPalette::over(page, KitPalette::scrim())) >
                1.5);
        QCOMPARE(dialog->confirmButton()->height(), dialog->cancelButton()->height());

        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        // Cancel closes and deletes the dialog, so it can no longer be asked for its backdrop. The
        // window is searched by object name until the backdrop is gone.
        QTRY_VERIFY(!window.findChild<QWidget*>(u"kitDialogBackdrop"_s));
        AppTheme::apply(AppTheme::light());
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::KitModalSheetTest)
#include "tst_kit_modal_sheet.moc"
