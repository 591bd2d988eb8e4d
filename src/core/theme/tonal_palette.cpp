/*
 * Converts between sRGB and the polar form of CIELAB, and uses that to make the tones of a
 * palette. Lch::of goes from channels through linear light, XYZ and Lab to lightness, chroma and
 * hue; labToRgb runs the steps backwards. A palette keeps only hue and chroma, and tone() passes
 * them with the wanted lightness to Lch::toColor, which lowers the chroma until inGamut accepts
 * the colour.
 */
#include "core/theme/tonal_palette.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace quorvel {

namespace {

// D65 white point of sRGB.
constexpr double kWhiteX = 95.047;
constexpr double kWhiteY = 100.0;
constexpr double kWhiteZ = 108.883;

// Below this ratio CIELAB replaces the cube root with a straight line. The two constants multiply
// to 8, the lightness at which both pieces meet, so they must change together or labF gets a jump.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double linearized(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double delinearized(double linear)
{
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

double labF(double t)
{
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

double labInvF(double ft)
{
    const double cube = ft * ft * ft;
    return cube > kEpsilon ? cube : (116.0 * ft - 16.0) / kKappa;
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// The sRGB channels (0..1, unclamped) of a CIELAB colour.
void labToRgb(double l, double a, double b, double rgb[3])
{
    // Lightness 50 without chroma gives fy = 66 / 116 = 0.569; its cube, 0.184, is the linear
    // light of all three channels, about 0.466 once encoded.
    const double fy = (l + 16.0) / 116.0;
    const double fx = fy + a / 500.0;
    const double fz = fy - b / 200.0;
    const double x = labInvF(fx) * kWhiteX / 100.0;
    const double y = labInvF(fy) * kWhiteY / 100.0;
    const double z = labInvF(fz) * kWhiteZ / 100.0;
    const double lr = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    const double lg = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    const double lb = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    rgb[0] = delinearized(lr);
    rgb[1] = delinearized(lg);
    rgb[2] = delinearized(lb);
}

std::optional<QColor> inGamut(double l, double chroma, double hue)
{
    // The rounded matrices can put white a hair above 1; without slack it would be turned away.
    constexpr double kSlack = 1e-4;
    double rgb[3];
    labToRgb(l, chroma * std::cos(radians(hue)), chroma * std::sin(radians(hue)), rgb);
    for (double c : rgb) {
        // NaN fails both range comparisons, so it needs its own test or it would pass as fitting.
        if (std::isnan(c) || c < -kSlack || c > 1.0 + kSlack)
            return std::nullopt;
    }
    return QColor::fromRgbF(float(std::clamp(rgb[0], 0.0, 1.0)), float(std::clamp(rgb[1], 0.0, 1.0)),
                            float(std::clamp(rgb[2], 0.0, 1.0)));
}

} // namespace

Lch Lch::of(const QColor& color)
{
    const QColor rgb = color.toRgb();
    const double r = linearized(rgb.redF());
    const double g = linearized(rgb.greenF());
    const double b = linearized(rgb.blueF());
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) * 100.0;
    const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) * 100.0;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) * 100.0;
    const double fx = labF(x / kWhiteX);
    const double fy = labF(y / kWhiteY);
    const double fz = labF(z / kWhiteZ);
    const double l = 116.0 * fy - 16.0;
    const double a = 500.0 * (fx - fy);
    const double bb = 200.0 * (fy - fz);
    double hue = std::atan2(bb, a) * 180.0 / std::numbers::pi;
    if (hue < 0)
        hue += 360.0;
    return {l, std::hypot(a, bb), hue};
}

QColor Lch::toColor() const
{
    const double l = std::clamp(lightness, 0.0, 100.0);
    if (auto exact = inGamut(l, chroma, hue))
        return *exact;
    // Keep tone and hue; find the largest chroma that still fits in sRGB.
    double low = 0.0;
    double high = chroma;
    // Each halving keeps low at a chroma that fits, or at its starting zero, and high at one that
    // does not. From a chroma of 40, thirty rounds leave a gap of about 0.00000004.
    for (int i = 0; i < 30; ++i) {
        const double mid = (low + high) / 2.0;
        if (inGamut(l, mid, hue))
            low = mid;
        else
            high = mid;
    }
    // Empty only if low is still zero and even that was refused; a plain grey then stands in.
    return inGamut(l, low, hue)
        .value_or(QColor::fromRgbF(float(l / 100.0), float(l / 100.0), float(l / 100.0)));
}

TonalPalette::TonalPalette(double hue, double chroma) : _hue(hue), _chroma(chroma)
{
}

TonalPalette TonalPalette::of(const QColor& color)
{
    const Lch lch = Lch::of(color);
    return {lch.hue, lch.chroma};
}

QColor TonalPalette::tone(double tone) const
{
    return Lch{tone, _chroma, _hue}.toColor();
}

} // namespace quorvel
