#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"

#include "support/menu_entries_check.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QBuffer>
#include <QFontInfo>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace testing;

class KitMenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void menusDrawTheirEntriesWhole_data() { addAppearanceRows(); }

    // A menu of the themed application shows every entry whole, also once the theme's font has been
    // drawn onto a page of 72 dots per inch (as packs are written): the toolkit's style draws menu
    // entries at the font's size in points, which must stay the size the menu was measured for.
    void menusDrawTheirEntriesWhole()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());

        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        QPdfWriter writer(&pdf);
        writer.setResolution(72);
        {
            QPainter page(&writer);
            page.drawText(QPointF(60, 60), u"Board pack — page 1"_s);
        }
        const QFont font = QApplication::font();
        const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
        QCOMPARE(QFontInfo(font).pointSizeF(), font.pixelSize() * 72.0 / dpi);

        QMenu menu;
        for (const QString& entry : {u"Annotations list"_s, u"Document versions"_s,
                                     u"Mark document as read"_s, u"Record decision"_s, u"End meeting"_s})
            menu.addAction(L10n::t(entry));
        menu.popup(QPoint(100, 100));
        QTRY_VERIFY(menu.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QVERIFY(menu.grab().save(screenshotPath(u"kit_menu_"_s + appearanceName(dark, arabic))));
        const QStringList faults = menuEntriesNotWhole(&menu);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
        menu.close();
    }

    void cleanupTestCase()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::KitMenuTest)
#include "tst_kit_menu.moc"
