/*
 * Checks the theme from its raw colours up to its effect on the running application. Most tests
 * only read the light and dark theme data or call pure conversions, with rows supplied by the
 * matching _data slot. The first and last tests change process-wide state: the font database, then
 * the application's font, palette and style sheet. Qt Test runs slots in declaration order, so the
 * font loading test has to stay ahead of the others.
 */
#include "core/platform/after_first_frame.h"
#include "core/theme/app_theme.h"
#include "core/theme/tonal_palette.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QStyle>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted by how
// bright it looks. Black gives 0 and white 1.
double luminance(const QColor& c)
{
    const auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// The order of the arguments does not matter. The ratio runs from 1 for equal colours to 1.05 /
// 0.05 = 21 for black on white.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void bothThemes()
{
    QTest::addColumn<QString>("theme");
    QTest::newRow("light") << u"light"_s;
    QTest::newRow("dark") << u"dark"_s;
}

// Any name other than "dark" yields the light theme, so a misspelt row would test light without
// complaint.
const AppThemeData& themeNamed(const QString& name)
{
    return name == "dark"_L1 ? AppTheme::dark() : AppTheme::light();
}

} // namespace

class AppThemeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // First: the fonts are registered once per process.
    void theFirstFrameWaitsOnlyForTheWeightTheSplashDraws()
    {
        const QString family = u"IBM Plex Sans Arabic"_s;
        // The hold must come before the fonts are loaded, since it is what keeps the other weights
        // back. Bold alone is registered until the release.
        afterFirstFrame::hold();
        AppTheme::ensureFontsLoaded();
        QCOMPARE(QFontDatabase::styles(family), QStringList{u"Bold"_s});
        afterFirstFrame::release();
        // No event loop runs between the release and this query, so the waiting weights must be
        // registered by the time release() returns.
        QStringList styles = QFontDatabase::styles(family);
        styles.sort();
        QCOMPARE(styles, (QStringList{u"Bold"_s, u"Medium"_s, u"Regular"_s, u"SemiBold"_s}));
    }

    void tonesHaveTheirLightness_data()
    {
        QTest::addColumn<QColor>("seed");
        QTest::newRow("brand blue") << QColor(0x0A7FB0);
        QTest::newRow("dark-theme blue") << QColor(0x4FB3E0);
        QTest::newRow("error red") << QColor(0xB3261E);
        QTest::newRow("grey") << QColor(0x808080);
    }
    void tonesHaveTheirLightness()
    {
        QFETCH(QColor, seed);
        const TonalPalette palette = TonalPalette::of(seed);
        for (int tone : {0, 4, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 98, 100}) {
            // Converts the generated colour back to measure it: tone 40 must come out with a
            // lightness between 39.4 and 40.6. The slack leaves room for rounding in the colour
            // channels.
            const Lch got = Lch::of(palette.tone(tone));
            QVERIFY2(std::abs(got.lightness - tone) < 0.6,
                     qPrintable(u"tone %1 came out as L* %2"_s.arg(tone).arg(got.lightness)));
            // Where the chroma survives, so does the hue.
            if (got.chroma > 10)
                QVERIFY2(std::abs(got.hue - palette.hue()) < 2.0,
                         qPrintable(u"tone %1 hue %2"_s.arg(tone).arg(got.hue)));
        }
        // The ends of the scale lose the seed's colour entirely: tone 0 is pure black and tone 100
        // pure white for every seed.
        QCOMPARE(palette.tone(0).name(), u"#000000"_s);
        QCOMPARE(palette.tone(100).name(), u"#ffffff"_s);
    }

    void lchRoundTrip()
    {
        for (QRgb rgb : {0x0078AEu, 0x123F5Bu, 0xF2F6FBu, 0x16202Cu, 0xFF0000u, 0x00FF00u}) {
            // QColor ignores the alpha byte of a QRgb, so these literals without one still give
            // opaque colours. Each channel may come back off by one from rounding.
            const QColor back = Lch::of(QColor(rgb)).toColor();
            QVERIFY2(std::abs(back.red() - qRed(rgb)) <= 1 && std::abs(back.green() - qGreen(rgb)) <= 1 &&
                         std::abs(back.blue() - qBlue(rgb)) <= 1,
                     qPrintable(QColor(rgb).name() + " -> "_L1 + back.name()));
        }
    }

    // The colours the design fixes, role by role, in both appearances.
    void fixedColours_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("actual");
        QTest::addColumn<QColor>("expected");
        // The theme goes into the row name, as in "dark primary", so that both passes of the loop
        // get distinct names and a failure shows which appearance broke.
        const auto add = [](const char* name, const AppThemeData& t, QColor actual, QRgb expected) {
            QTest::newRow((QByteArray(t.dark ? "dark " : "light ") + name).constData())
                << QString::fromLatin1(t.dark ? "dark" : "light") << actual << QColor(expected);
        };
        for (const AppThemeData* t : {&AppTheme::light(), &AppTheme::dark()}) {
            const bool d = t->dark;
            add("primary", *t, t->scheme.primary, d ? 0x4FB3E0 : 0x0078AE);
            add("surface", *t, t->scheme.surface, d ? 0x16202C : 0xFFFFFF);
            add("page background", *t, t->pageBackground, d ? 0x0E1621 : 0xF2F6FB);
            add("top bar", *t, t->topBarBackground, d ? 0x16202C : 0xFFFFFF);
            add("top bar text", *t, t->topBarForeground, d ? 0xE7EDF3 : 0x123F5B);
            add("input fill", *t, t->inputFill, d ? 0x1C2734 : 0xFFFFFF);
            add("input border", *t, t->inputBorder, d ? 0x2A3845 : 0xC9D9E6);
            add("filled button", *t, t->filledButtonBackground, d ? 0x1C7AAF : 0x0078AE);
            add("filled button text", *t, t->filledButtonForeground, 0xFFFFFF);
            add("card", *t, t->cardBackground, d ? 0x16202C : 0xFFFFFF);
            add("card border", *t, t->cardBorder, d ? 0x2A3845 : 0xD5E2EC);
            add("navigation bar", *t, t->navigationBarBackground, d ? 0x16202C : 0xFFFFFF);
            add("navigation indicator", *t, t->navigationIndicator, d ? 0x1E3A4A : 0xEDF8FD);
            // The palette rows repeat values from above: Window matches the page background,
            // Highlight the primary colour and Base the input fill. Changing one of those roles
            // means changing its palette row too.
            add("palette window", *t, t->palette().color(QPalette::Window), d ? 0x0E1621 : 0xF2F6FB);
            add("palette highlight", *t, t->palette().color(QPalette::Highlight), d ? 0x4FB3E0 : 0x0078AE);
            add("palette base", *t, t->palette().color(QPalette::Base), d ? 0x1C2734 : 0xFFFFFF);
        }
        // Outside the loop because the dialog background is fixed for the dark theme only.
        add("dialog", AppTheme::dark(), AppTheme::dark().dialogBackground, 0x16202C);
    }
    void fixedColours()
    {
        QFETCH(QColor, actual);
        QFETCH(QColor, expected);
        // name() gives #rrggbb, so alpha is left out of the comparison.
        QCOMPARE(actual.name(), expected.name());
    }

    void sizesAndShapes_data() { bothThemes(); }
    void sizesAndShapes()
    {
        QFETCH(QString, theme);
        const AppThemeData& t = themeNamed(theme);
        QCOMPARE(t.inputRadius, 10);
        QCOMPARE(t.inputBorderWidth, 1);
        QCOMPARE(t.filledButtonRadius, 10);
        QCOMPARE(t.filledButtonMinHeight, 48);
        QVERIFY(t.filledButtonFullWidth);
        QCOMPARE(t.cardRadius, 14);
        QCOMPARE(t.cardBorderWidth, 1);
        QCOMPARE(t.cardElevation, 0.0);
        QCOMPARE(t.topBarElevation, 0.5);
        QVERIFY(!t.topBarCenterTitle);
        QCOMPARE(t.navigationLabelPixelSize, 11);
        QCOMPARE(t.navigationLabelWeight, 600);
        // The sizes must also reach the generated style sheet. These are exact text matches, so
        // even a change of spacing in the generator fails them.
        const QString css = t.styleSheet();
        QVERIFY(css.contains(u"border-radius: 14px"_s));
        QVERIFY(css.contains(u"min-height: 48px"_s));
        QVERIFY(css.contains(u"font-size: 11px; font-weight: 600"_s));
        QVERIFY(
            css.contains(u"QCheckBox::indicator, QRadioButton::indicator { width: 18px; height: 18px; }"_s));
    }

    // Material 3's tones keep text readable on its containers; the approximation must too.
    void schemePairsAreReadable_data() { bothThemes(); }
    void schemePairsAreReadable()
    {
        QFETCH(QString, theme);
        const ColorScheme& c = themeNamed(theme).scheme;
        // 4.5 is the WCAG AA minimum for text of normal size.
        QVERIFY(contrast(c.onSurface, c.surface) >= 4.5);
        QVERIFY(contrast(c.onSurfaceVariant, c.surface) >= 4.5);
        QVERIFY(contrast(c.onPrimaryContainer, c.primaryContainer) >= 4.5);
        QVERIFY(contrast(c.onSecondaryContainer, c.secondaryContainer) >= 4.5);
        QVERIFY(contrast(c.onError, c.error) >= 4.5);
        QVERIFY(contrast(c.onInverseSurface, c.inverseSurface) >= 4.5);
        QVERIFY(contrast(themeNamed(theme).filledButtonForeground,
                         themeNamed(theme).filledButtonBackground) >= 4.5);
        // The containers step away from the surface in the appearance's direction.
        QVERIFY((luminance(c.surfaceContainerHighest) < luminance(c.surfaceContainerLowest)) == !c.dark);
    }

    void themeModeParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ThemeMode>("mode");
        QTest::newRow("light") << u"light"_s << ThemeMode::light;
        QTest::newRow("dark") << u"dark"_s << ThemeMode::dark;
        QTest::newRow("system") << u"system"_s << ThemeMode::system;
        // Matching is exact: other capitals, padding or an empty text all fall back to the system
        // mode.
        QTest::newRow("Light in capitals") << u"Light"_s << ThemeMode::system;
        QTest::newRow("DARK") << u"DARK"_s << ThemeMode::system;
        QTest::newRow("padded") << u" dark"_s << ThemeMode::system;
        QTest::newRow("empty") << QString() << ThemeMode::system;
    }
    void themeModeParsing()
    {
        QFETCH(QString, text);
        QFETCH(ThemeMode, mode);
        QCOMPARE(parseThemeMode(text), mode);
        // The round trip starts from the mode, not the text, so it holds for fallback rows too:
        // "DARK" gives system, whose name parses to system again.
        QCOMPARE(parseThemeMode(themeModeName(mode)), mode);
    }

    void forMode()
    {
        // The second argument says whether the system is dark and counts only in system mode.
        // Comparing addresses also requires the shared theme objects themselves, not copies.
        QCOMPARE(&AppTheme::forMode(ThemeMode::light, true), &AppTheme::light());
        QCOMPARE(&AppTheme::forMode(ThemeMode::dark, false), &AppTheme::dark());
        QCOMPARE(&AppTheme::forMode(ThemeMode::system, true), &AppTheme::dark());
        QCOMPARE(&AppTheme::forMode(ThemeMode::system, false), &AppTheme::light());
    }

    void fonts()
    {
        // Taken before any theme is applied, because the dark theme is expected to bring this
        // family back.
        const QFont before = QApplication::font();
        QVERIFY(!AppTheme::isDark());
        AppTheme::apply(AppTheme::light());
        // QFontInfo reports the family actually in use, not the one requested, so this fails if
        // the font was never registered.
        QCOMPARE(QFontInfo(QApplication::font()).family(), u"IBM Plex Sans Arabic"_s);
        QCOMPARE(QApplication::font().pixelSize(), 14);
        QVERIFY(!AppTheme::isDark());
        QCOMPARE(AppTheme::appBackground(), QColor(0xF2F6FB));

        // Applied after light on purpose: it shows that switching themes undoes the light theme's
        // font instead of leaving it in place.
        AppTheme::apply(AppTheme::dark());
        QCOMPARE(QFontInfo(QApplication::font()).family(), QFontInfo(before).family());
        QVERIFY(AppTheme::isDark());
        QCOMPARE(AppTheme::appBackground(), QColor(0x0E1621));
        QCOMPARE(qApp->styleSheet(), AppTheme::dark().styleSheet());
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x0E1621));

        QLineEdit edit;
        // Widgets are normally polished when first shown. This one never is, so polishing is
        // forced to let the style sheet act on its font before it is read.
        edit.ensurePolished();
        QCOMPARE(QFontInfo(edit.font()).family(), QFontInfo(before).family());
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::AppThemeTest)
#include "tst_app_theme.moc"
