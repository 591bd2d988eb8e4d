/*
 * Supplies the colours of the light and dark appearances and the arithmetic that keeps text
 * legible on them. The appearance is asked of AppTheme at each call, so a colour a caller has
 * stored does not follow a later change. For legible text, textTone() hands the theme's page and
 * card colours to readable(), which lays the fill over each with over() and shades the tone until
 * contrast() is high enough.
 */
#include "core/widgets/kit_palette.h"

#include "core/theme/app_theme.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

const KitPalette& KitPalette::light()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const KitPalette palette{
        .primary = QColor::fromRgba(0xFF0078AE),
        .onPrimary = QColor::fromRgba(0xFFFFFFFF),
        .muted = QColor::fromRgba(0xFF5E7486),
        .outline = QColor::fromRgba(0xFFD5E2EC),
        .title = QColor::fromRgba(0xFF123F5B),
        .danger = QColor::fromRgba(0xFFB3261E),
        .dangerContainer = QColor::fromRgba(0xFFFDECEA),
        .dangerOutline = QColor::fromRgba(0xFFF2B8B5),
    };
    return palette;
}

const KitPalette& KitPalette::dark()
{
    static const KitPalette palette{
        .primary = QColor::fromRgba(0xFF0078AE),
        .onPrimary = QColor::fromRgba(0xFFFFFFFF),
        .muted = QColor::fromRgba(0xFF9BB0C2),
        .outline = QColor::fromRgba(0xFF2A3845),
        .title = QColor::fromRgba(0xFFE7EDF3),
        .danger = QColor::fromRgba(0xFFF2B8B5),
        .dangerContainer = QColor::fromRgba(0xFF3A1E21),
        .dangerOutline = QColor::fromRgba(0xFF7A3A38),
    };
    return palette;
}

const KitPalette& KitPalette::current()
{
    return AppTheme::isDark() ? dark() : light();
}

const AppThemeData& KitPalette::theme()
{
    return AppTheme::isDark() ? AppTheme::dark() : AppTheme::light();
}

QColor KitPalette::success()
{
    const QColor green = QColor::fromRgba(kGreen);
    return AppTheme::isDark() ? green.lighter(175) : green;
}

QColor KitPalette::tint(QColor color, double opacity)
{
    // Scales the alpha the colour already has: 0.5 on a colour at alpha 0.5 gives 0.25.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

namespace {

// The ink for content on fills too light for white: the dark page colour.
constexpr QRgb kDarkInk = 0xFF0E1621;
// The step in lightness (of 255) by which a tone is shaded until it reads.
constexpr int kShadeStep = 3;
// Black and white contrast equally here: 1.05 / (0.179 + 0.05) and (0.179 + 0.05) / 0.05 are both
// about 4.58.
constexpr double kEvenLuminance = 0.179;

double luminance(const QColor& color)
{
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

double KitPalette::contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor KitPalette::over(const QColor& base, const QColor& layer)
{
    // The result is opaque, and the base's own alpha is not read. Black at 0.25 over white leaves
    // 0.75 in each channel.
    const double opacity = layer.alphaF();
    const auto mix = [opacity](float b, float l) { return b + (l - b) * opacity; };
    const QColor b = base.toRgb();
    const QColor l = layer.toRgb();
    return QColor::fromRgbF(float(mix(b.redF(), l.redF())), float(mix(b.greenF(), l.greenF())),
                            float(mix(b.blueF(), l.blueF())));
}

QColor KitPalette::readable(const QColor& tone, const QList<QColor>& backgrounds, const QColor& fill)
{
    QList<QColor> under;
    double meanLuminance = 0;
    for (const QColor& background : backgrounds) {
        under.append(fill.isValid() ? over(background, fill) : background);
        meanLuminance += luminance(under.last()) / double(backgrounds.size());
    }
    // Holds for an empty list too, so without backgrounds the tone comes back opaque but unshaded.
    const auto reads = [&under](const QColor& c) {
        return std::all_of(under.begin(), under.end(),
                           [&c](const QColor& b) { return contrast(c, b) >= kTextContrast; });
    };
    QColor opaque = tone.toRgb();
    opaque.setAlpha(255);
    if (reads(opaque))
        return opaque;
    // In HSL the lightness can move alone, which keeps the tone's hue and saturation.
    QColor shade = opaque.toHsl();
    // Away from the backgrounds: towards black on light ones, towards white on dark ones (black and
    // white read equally well at this luminance).
    const bool darken = meanLuminance > kEvenLuminance;
    int lightness = shade.lightness();
    // Darkening from lightness 100 tries 97, 94 and so on to 1, then the clamp gives 0 and the
    // loop ends. The last shade is returned even if it does not read on every background.
    while (!reads(shade) && lightness > 0 && lightness < 255) {
        lightness = std::clamp(lightness + (darken ? -kShadeStep : kShadeStep), 0, 255);
        shade.setHsl(shade.hslHue(), shade.hslSaturation(), lightness);
    }
    return shade.toRgb();
}

QColor KitPalette::textTone(const QColor& tone, const QColor& fill)
{
    const AppThemeData& t = theme();
    return readable(tone, {t.pageBackground, t.cardBackground}, fill);
}

QColor KitPalette::scrim()
{
    return QColor(0, 0, 0, AppTheme::isDark() ? 140 : 96);
}

QColor KitPalette::mutedText()
{
    return textTone(current().muted);
}

QColor KitPalette::contentOn(const QColor& fill)
{
    const QColor white(Qt::white);
    // White on kBlue measures about 4.9 and is kept; on kAmber it measures about 2.8, so the dark
    // ink is taken.
    return contrast(white, fill) >= kTextContrast ? white : QColor::fromRgba(kDarkInk);
}

} // namespace quorvel
