#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/widgets/kit_palette.h"

#include "support/screenshots.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace testing;

class KitComboTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dropDownListsShowTheirChevronAtTheEnd_data() { addAppearanceRows(); }

    // A drop-down list of the themed application shows a chevron at its end side (the right in English,
    // the left in Arabic), away from its text, standing out from the field (3:1, as for any part of a
    // control).
    void dropDownListsShowTheirChevronAtTheEnd()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        QWidget host;
        host.setStyleSheet(u"background: %1;"_s.arg(AppTheme::appBackground().name()));
        auto* column = new QVBoxLayout(&host);
        auto* combo = new QComboBox(&host);
        combo->addItems({L10n::t(u"3 days before"_s), L10n::t(u"1 day before"_s)});
        column->addWidget(combo);
        host.resize(360, 80);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        const QImage image = host.grab().toImage();
        QVERIFY(image.save(screenshotPath(u"kit_combo_"_s + appearanceName(dark, arabic))));
        const qreal ratio = image.devicePixelRatio();
        // A band across the middle of the field, clear of its border (twice as wide while focused).
        const QRect field = combo->geometry().adjusted(4, 0, -4, 0);
        const int middle = field.center().y();
        const QColor fill = KitPalette::theme().inputFill;
        // The strongest contrast with the field's fill in the 28 pixels at either end of the field.
        const auto strongest = [&](bool atRight) {
            double best = 1;
            const int from = atRight ? field.right() - 27 : field.left();
            for (int x = from; x < from + 28; ++x)
                for (int y = middle - 5; y <= middle + 5; ++y)
                    best = std::max(best, KitPalette::contrast(image.pixelColor(QPoint(x, y) * ratio), fill));
            return best;
        };
        const double end = strongest(!arabic);
        QVERIFY2(end >= 3, qPrintable(QString::number(end)));
    }

    void cleanupTestCase()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::KitComboTest)
#include "tst_kit_combo.moc"
