/*
 * Builds the colour roles of a light or dark appearance from one seed colour. fromSeed measures
 * the seed's hue, makes five palettes on that hue or a turn of it and a sixth from a fixed error
 * colour, then reads the roles off them at tones from the light or the dark table. The palettes
 * are the same for both appearances. The seed's own chroma and lightness are ignored, so a dull
 * and a vivid seed of equal hue give the same scheme.
 */
#include "core/theme/color_scheme.h"

#include "core/theme/tonal_palette.h"

namespace quorvel {

namespace {

// Chroma of each palette, on CIELAB's scale (see TonalPalette): Material's tonal-spot values 36, 16,
// 24, 6 and 8 on CAM16's scale come out about this strong in CIELAB for the blues of our seeds.
constexpr double kPrimaryChroma = 40.0;
constexpr double kSecondaryChroma = 18.0;
constexpr double kTertiaryChroma = 27.0;
constexpr double kNeutralChroma = 5.0;
constexpr double kNeutralVariantChroma = 8.0;
constexpr double kTertiaryHueTurn = 60.0;

// The tone each role takes from its palette, as Material 3 assigns them.
struct Tones {
    int accent, onAccent, container, onContainer, inverseAccent;
    int surface, onSurface, onSurfaceVariant;
    int containerLowest, containerLow, containerMiddle, containerHigh, containerHighest;
    int outline, outlineVariant, inverseSurface, onInverseSurface;
};
// The values fill Tones by position, so a member added or moved there needs the same change in
// both tables; all are int, and the compiler would not notice a swap. Here surface 98 goes with
// onSurface 10, while the dark table pairs 6 with 90.
constexpr Tones kLightTones{40, 100, 90, 10, 80, 98, 10, 30, 100, 96, 94, 92, 90, 50, 80, 20, 95};
constexpr Tones kDarkTones{80, 20, 30, 90, 40, 6, 90, 80, 4, 10, 12, 17, 22, 60, 30, 90, 20};

// Material 3's baseline error colour (tone 40 of its error palette) gives the error palette.
const QColor kErrorKey(0xB3, 0x26, 0x1E);

} // namespace

ColorScheme ColorScheme::fromSeed(const QColor& seed, bool dark, std::optional<QColor> primary,
                                  std::optional<QColor> surface)
{
    const TonalPalette seedPalette = TonalPalette::of(seed);
    const double hue = seedPalette.hue();
    const TonalPalette p(hue, kPrimaryChroma);
    const TonalPalette s(hue, kSecondaryChroma);
    // The turned hue may pass 360, as 330 becomes 390; the colour conversion only takes its cosine
    // and sine, so it needs no wrapping.
    const TonalPalette t(hue + kTertiaryHueTurn, kTertiaryChroma);
    const TonalPalette n(hue, kNeutralChroma);
    const TonalPalette nv(hue, kNeutralVariantChroma);
    const TonalPalette e = TonalPalette::of(kErrorKey);

    const Tones& k = dark ? kDarkTones : kLightTones;
    ColorScheme c;
    c.dark = dark;
    c.primary = p.tone(k.accent);
    c.onPrimary = p.tone(k.onAccent);
    c.primaryContainer = p.tone(k.container);
    c.onPrimaryContainer = p.tone(k.onContainer);
    c.inversePrimary = p.tone(k.inverseAccent);
    c.secondary = s.tone(k.accent);
    c.onSecondary = s.tone(k.onAccent);
    c.secondaryContainer = s.tone(k.container);
    c.onSecondaryContainer = s.tone(k.onContainer);
    c.tertiary = t.tone(k.accent);
    c.onTertiary = t.tone(k.onAccent);
    c.tertiaryContainer = t.tone(k.container);
    c.onTertiaryContainer = t.tone(k.onContainer);
    c.error = e.tone(k.accent);
    c.onError = e.tone(k.onAccent);
    c.errorContainer = e.tone(k.container);
    c.onErrorContainer = e.tone(k.onContainer);
    c.surface = n.tone(k.surface);
    c.onSurface = n.tone(k.onSurface);
    c.onSurfaceVariant = nv.tone(k.onSurfaceVariant);
    c.surfaceContainerLowest = n.tone(k.containerLowest);
    c.surfaceContainerLow = n.tone(k.containerLow);
    c.surfaceContainer = n.tone(k.containerMiddle);
    c.surfaceContainerHigh = n.tone(k.containerHigh);
    c.surfaceContainerHighest = n.tone(k.containerHighest);
    c.outline = nv.tone(k.outline);
    c.outlineVariant = nv.tone(k.outlineVariant);
    c.inverseSurface = n.tone(k.inverseSurface);
    c.onInverseSurface = n.tone(k.onInverseSurface);
    c.shadow = n.tone(0);
    c.scrim = n.tone(0);
    // Replaced last, so onPrimary, onSurface and the container roles keep the tones derived from
    // the seed.
    if (primary)
        c.primary = *primary;
    if (surface)
        c.surface = *surface;
    return c;
}

} // namespace quorvel
