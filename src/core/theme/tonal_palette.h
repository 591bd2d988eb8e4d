#pragma once

#include <QColor>

namespace quorvel {

// A family of colours of one hue and chroma that differ only in tone, tone 0 being black and 100 white.
//
// Material 3 builds its palettes in the HCT colour space (CAM16 hue and chroma, CIE L* tone). This is
// the nearest small stand-in: CIE L*C*h (the polar form of CIELAB, D65). Tone is exactly L*, so the
// contrast between tones that the scheme relies on is the same as in HCT; hue and chroma are CIELAB's
// rather than CAM16's, so hues can drift a little in saturated blues and the chroma numbers are on
// CIELAB's scale. Colours outside sRGB keep their tone and hue and lose chroma until they fit.
class TonalPalette {
public:
    TonalPalette(double hue, double chroma);
    // The hue and chroma of `color`.
    static TonalPalette of(const QColor& color);

    QColor tone(double tone) const;
    double hue() const { return _hue; }
    double chroma() const { return _chroma; }

private:
    double _hue;
    double _chroma;
};

// CIE L*C*h of an sRGB colour: lightness 0..100, chroma >= 0, hue in degrees 0..360.
struct Lch {
    double lightness = 0;
    double chroma = 0;
    double hue = 0;

    static Lch of(const QColor& color);
    // The sRGB colour with this lightness and hue and the largest chroma up to `chroma` that fits.
    QColor toColor() const;
};

} // namespace quorvel
