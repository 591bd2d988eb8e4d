#include "core/theme/app_theme.h"

#include "core/platform/after_first_frame.h"

#include <QFont>
#include <QFontDatabase>
#include <QResource>

#include <array>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

bool g_dark = false;

// Material 3 state layers: the content colour laid over the container at these opacities.
constexpr double kHoverOpacity = 0.08;
constexpr double kPressedOpacity = 0.12;
constexpr double kDisabledContentOpacity = 0.38;
constexpr double kDisabledContainerOpacity = 0.12;
// A top bar's elevation of 0.5 shows as a hairline of the shadow colour at this opacity.
constexpr double kElevationLineOpacityPerUnit = 0.24;
// The box of a check box or radio button.
constexpr int kCheckIndicatorSize = 18;

QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

QColor over(const QColor& base, const QColor& layer, double opacity)
{
    const auto mix = [&](int b, int l) { return int(b + (l - b) * opacity + 0.5); };
    return QColor(mix(base.red(), layer.red()), mix(base.green(), layer.green()),
                  mix(base.blue(), layer.blue()));
}

QString css(const QColor& color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return u"rgba(%1, %2, %3, %4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

QString px(int value)
{
    return QString::number(value) + "px"_L1;
}

// The design's table of the two appearances: each line gives the light value, then the dark one.
AppThemeData makeTheme(bool dark)
{
    const auto pick = [dark](QRgb light, QRgb darkValue) { return QColor(dark ? darkValue : light); };
    AppThemeData t;
    t.dark = dark;
    t.scheme =
        ColorScheme::fromSeed(QColor(0x0A7FB0), dark, pick(0x0078AE, 0x4FB3E0), pick(0xFFFFFF, 0x16202C));
    // The dark theme keeps the toolkit's default family.
    t.fontFamily = dark ? QString() : QString::fromLatin1(AppTheme::kLightFontFamily);
    t.pageBackground = pick(AppTheme::kLightBackground, AppTheme::kDarkBackground);
    t.topBarBackground = pick(0xFFFFFF, 0x16202C);
    t.topBarForeground = pick(0x123F5B, 0xE7EDF3);
    t.inputFill = pick(0xFFFFFF, 0x1C2734);
    t.inputBorder = pick(0xC9D9E6, 0x2A3845);
    // Dark: #1C7AAF rather than the brighter #2A93CC, on which white text reads only 3.4:1.
    t.filledButtonBackground = pick(0x0078AE, 0x1C7AAF);
    t.filledButtonForeground = pick(0xFFFFFF, 0xFFFFFF);
    t.cardBackground = pick(0xFFFFFF, 0x16202C);
    t.cardBorder = pick(0xD5E2EC, 0x2A3845);
    t.navigationBarBackground = pick(0xFFFFFF, 0x16202C);
    t.navigationIndicator = pick(0xEDF8FD, 0x1E3A4A);
    // Light: the toolkit's Material 3 default for dialogs and sheets.
    t.dialogBackground = dark ? QColor(0x16202C) : t.scheme.surfaceContainerHigh;
    // The title colour: it stands out from the page and from a primary fill in either appearance.
    t.focusRing = pick(0x123F5B, 0xE7EDF3);
    return t;
}

} // namespace

QPalette AppThemeData::palette() const
{
    const ColorScheme& c = scheme;
    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, pageBackground);
        p.setColor(group, QPalette::WindowText, c.onSurface);
        p.setColor(group, QPalette::Base, inputFill);
        p.setColor(group, QPalette::AlternateBase, c.surfaceContainerLow);
        p.setColor(group, QPalette::Text, c.onSurface);
        p.setColor(group, QPalette::PlaceholderText, c.onSurfaceVariant);
        p.setColor(group, QPalette::Button, c.surfaceContainerLow);
        p.setColor(group, QPalette::ButtonText, c.onSurface);
        p.setColor(group, QPalette::BrightText, c.error);
        p.setColor(group, QPalette::Light, c.surfaceContainerLowest);
        p.setColor(group, QPalette::Midlight, c.surfaceContainerLow);
        p.setColor(group, QPalette::Mid, c.outlineVariant);
        p.setColor(group, QPalette::Dark, c.outline);
        p.setColor(group, QPalette::Shadow, c.shadow);
        p.setColor(group, QPalette::Highlight, c.primary);
        p.setColor(group, QPalette::HighlightedText, c.onPrimary);
        p.setColor(group, QPalette::Link, c.primary);
        p.setColor(group, QPalette::LinkVisited, c.tertiary);
        p.setColor(group, QPalette::ToolTipBase, c.inverseSurface);
        p.setColor(group, QPalette::ToolTipText, c.onInverseSurface);
    }
    const QColor disabledText = withAlpha(c.onSurface, kDisabledContentOpacity);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, withAlpha(c.onSurface, kDisabledContainerOpacity));
    return p;
}

QFont AppThemeData::font(const QFont& base) const
{
    QFont f = base;
    if (!fontFamily.isEmpty())
        f.setFamilies({fontFamily});
    f.setPixelSize(fontPixelSize);
    return f;
}

QString AppThemeData::styleSheet() const
{
    const ColorScheme& c = scheme;
    const QString role = QString::fromLatin1(kRole);
    const auto sel = [&](const char* value) {
        return u"[%1=\"%2\"]"_s.arg(role, QString::fromLatin1(value));
    };
    QString s;
    const auto rule = [&](const QString& selector, const QString& body) {
        s += selector + " { "_L1 + body + " }\n"_L1;
    };
    const QString disabledContent = css(withAlpha(c.onSurface, kDisabledContentOpacity));
    const QString disabledContainer = css(withAlpha(c.onSurface, kDisabledContainerOpacity));

    // Pages, dialogs.
    rule(sel("page"), u"background-color: %1;"_s.arg(css(pageBackground)));
    rule(u"QDialog"_s, u"background-color: %1;"_s.arg(css(dialogBackground)));

    // Top bar: its elevation shows as a hairline under it.
    rule(sel("topBar"), u"background-color: %1; color: %2; min-height: %3; border: none; "
                        "border-bottom: 1px solid %4;"_s.arg(
                            css(topBarBackground), css(topBarForeground), px(topBarHeight),
                            css(withAlpha(c.shadow, topBarElevation * kElevationLineOpacityPerUnit))));
    rule(sel("topBar") + " QLabel, "_L1 + sel("topBar") + " QToolButton"_L1,
         u"color: %1; background: transparent; border: none;"_s.arg(css(topBarForeground)));
    rule(sel("topBarTitle"), u"font-size: %1;"_s.arg(px(topBarTitlePixelSize)));

    // Cards.
    rule(sel("card"), u"background-color: %1; border: %2 solid %3; border-radius: %4;"_s.arg(
                          css(cardBackground), px(cardBorderWidth), css(cardBorder), px(cardRadius)));
    rule(sel("card") + " QLabel"_L1, u"background: transparent; border: none;"_s);

    // Input fields: filled and outlined; the focused field's border is the primary colour, twice as wide.
    const QString inputs = u"QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, "
                           "QDateTimeEdit"_s;
    rule(inputs,
         u"background-color: %1; color: %2; border: %3 solid %4; border-radius: %5; padding: 8px 12px; "
         "selection-background-color: %6; selection-color: %7;"_s.arg(
             css(inputFill), css(c.onSurface), px(inputBorderWidth), css(inputBorder), px(inputRadius),
             css(c.primary), css(c.onPrimary)));
    rule(u"QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QSpinBox:focus, "
         "QDoubleSpinBox:focus, QDateTimeEdit:focus"_s,
         u"border: %1 solid %2; padding: 7px 11px;"_s.arg(px(inputBorderWidth * 2), css(c.primary)));
    rule(u"QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QComboBox:disabled, "
         "QSpinBox:disabled, QDoubleSpinBox:disabled, QDateTimeEdit:disabled"_s,
         u"color: %1; border-color: %2;"_s.arg(disabledContent, disabledContainer));

    // Push buttons are filled buttons.
    rule(u"QPushButton"_s,
         u"background-color: %1; color: %2; border: none; border-radius: %3; min-height: %4; "
         "padding: 0px 24px; font-weight: 500;"_s.arg(css(filledButtonBackground),
                                                      css(filledButtonForeground), px(filledButtonRadius),
                                                      px(filledButtonMinHeight)));
    rule(u"QPushButton:hover"_s, u"background-color: %1;"_s.arg(css(
                                     over(filledButtonBackground, filledButtonForeground, kHoverOpacity))));
    rule(u"QPushButton:pressed"_s, u"background-color: %1;"_s.arg(css(over(
                                       filledButtonBackground, filledButtonForeground, kPressedOpacity))));
    rule(u"QPushButton:disabled"_s,
         u"background-color: %1; color: %2;"_s.arg(disabledContainer, disabledContent));

    // Text buttons: also the actions of dialogs, as in Material 3.
    const QString textButtons = u"QPushButton%1, QDialogButtonBox QPushButton"_s.arg(sel("textButton"));
    rule(textButtons, u"background-color: transparent; color: %1; min-height: 40px; padding: 0px 12px;"_s.arg(
                          css(c.primary)));
    rule(u"QPushButton%1:hover, QDialogButtonBox QPushButton:hover"_s.arg(sel("textButton")),
         u"background-color: %1;"_s.arg(css(withAlpha(c.primary, kHoverOpacity))));
    rule(u"QPushButton%1:pressed, QDialogButtonBox QPushButton:pressed"_s.arg(sel("textButton")),
         u"background-color: %1;"_s.arg(css(withAlpha(c.primary, kPressedOpacity))));
    rule(u"QPushButton%1"_s.arg(sel("outlinedButton")),
         u"background-color: transparent; color: %1; border: 1px solid %2;"_s.arg(css(c.primary),
                                                                                  css(c.outline)));
    rule(u"QPushButton%1:hover"_s.arg(sel("outlinedButton")),
         u"background-color: %1;"_s.arg(css(withAlpha(c.primary, kHoverOpacity))));
    rule(u"QPushButton%1:disabled, QPushButton%2:disabled, QDialogButtonBox QPushButton:disabled"_s.arg(
             sel("textButton"), sel("outlinedButton")),
         u"background-color: transparent; color: %1; border-color: %2;"_s.arg(disabledContent,
                                                                              disabledContainer));

    // In a dialog a filled button stands as tall as the text buttons beside it.
    rule(u"QDialog QPushButton"_s, u"min-height: 40px;"_s);

    // Bottom navigation bar.
    rule(sel("navigationBar"), u"background-color: %1;"_s.arg(css(navigationBarBackground)));
    rule(sel("navigationBar") + " QToolButton"_L1,
         u"background: transparent; border: none; border-radius: 16px; padding: 4px 12px; color: %1; "
         "font-size: %2; font-weight: %3;"_s.arg(css(c.onSurfaceVariant), px(navigationLabelPixelSize))
             .arg(navigationLabelWeight));
    rule(sel("navigationBar") + " QToolButton:checked"_L1,
         u"background-color: %1; color: %2;"_s.arg(css(navigationIndicator), css(c.onSurface)));

    // The toolkit's own pieces among the themed ones: a menu button shows no arrow of its own (its icon
    // says what it opens), a drop-down list keeps its field's look to its edge, and dividers are the
    // theme's hairline rather than a black line.
    rule(u"QToolButton::menu-indicator"_s, u"image: none; width: 0px;"_s);
    rule(u"QComboBox::drop-down"_s,
         u"subcontrol-origin: padding; subcontrol-position: center right; width: 24px; border: none; "
         "background: transparent;"_s);
    // (The shape is matched by its number or by its name, as toolkit versions differ.)
    rule(u"QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"], QFrame[frameShape=\"HLine\"], "
         "QFrame[frameShape=\"VLine\"]"_s,
         u"border: none; background-color: %1; min-height: 1px; max-height: 1px;"_s.arg(
             css(c.outlineVariant)));
    rule(u"QFrame[frameShape=\"5\"], QFrame[frameShape=\"VLine\"]"_s,
         u"min-height: 0px; max-height: 16777215px; min-width: 1px; "
         "max-width: 1px;"_s);

    // Check boxes and radio buttons as large as the kit's other small controls (the toolkit's own are
    // 14 pixels), still drawn by the style, a small gap from their label.
    rule(u"QCheckBox::indicator, QRadioButton::indicator"_s,
         u"width: %1; height: %1;"_s.arg(px(kCheckIndicatorSize)));
    rule(u"QCheckBox, QRadioButton"_s, u"spacing: 8px;"_s);

    // Buttons show the keyboard focus with the kit's focus ring around them, not the style's own
    // rectangle inside.
    rule(u"QPushButton, QToolButton"_s, u"outline: none;"_s);
    return s;
}

const AppThemeData& AppTheme::light()
{
    static const AppThemeData theme = makeTheme(false);
    return theme;
}

const AppThemeData& AppTheme::dark()
{
    static const AppThemeData theme = makeTheme(true);
    return theme;
}

const AppThemeData& AppTheme::forMode(ThemeMode mode, bool systemPrefersDark)
{
    switch (mode) {
    case ThemeMode::light:
        return light();
    case ThemeMode::dark:
        return dark();
    case ThemeMode::system:
        break;
    }
    return systemPrefersDark ? dark() : light();
}

bool AppTheme::isDark()
{
    return g_dark;
}

void AppTheme::setDark(bool dark)
{
    g_dark = dark;
}

QColor AppTheme::appBackground()
{
    return QColor(g_dark ? kDarkBackground : kLightBackground);
}

namespace {

// The first frame is the splash (the stored session is read from the keyring only once it is on
// screen), whose one text is its bold title; every later page has all four weights.
constexpr std::array kFirstFrameWeights{"Bold"};
constexpr std::array kLaterWeights{"Regular", "Medium", "SemiBold"};

// The font files are kept uncompressed in the resources, as FreeType reads them: registering one reads
// its tables in place, without a copy or a decompression.
void registerFonts(const auto& weights)
{
    QString family;
    for (const char* weight : weights) {
        const QResource file(u":/fonts/IBMPlexSansArabic-%1.ttf"_s.arg(QLatin1StringView(weight)));
        if (!file.isValid())
            continue;
        QByteArray data;
        if (file.compressionAlgorithm() == QResource::NoCompression)
            data =
                QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
        else
            data = file.uncompressedData();
        const int id = QFontDatabase::addApplicationFontFromData(data);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (family.isEmpty() && !families.isEmpty())
            family = families.first();
    }
    if (!family.isEmpty())
        QFont::insertSubstitution(QString::fromLatin1(AppTheme::kLightFontFamily), family);
}

} // namespace

void AppTheme::ensureFontsLoaded()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    registerFonts(kFirstFrameWeights);
    // The others once the first frame is on screen (at once when nothing holds it back).
    afterFirstFrame::run([] { registerFonts(kLaterWeights); });
}

} // namespace quorvel
