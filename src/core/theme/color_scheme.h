#pragma once

#include <QColor>
#include <optional>

namespace quorvel {

// The Material 3 colour roles of one appearance.
struct ColorScheme {
    bool dark = false;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer, inversePrimary;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, onSurfaceVariant;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor outline, outlineVariant;
    QColor inverseSurface, onInverseSurface;
    QColor shadow, scrim;

    // Material 3's "tonal spot" scheme from a seed colour: the primary, secondary and tertiary palettes
    // share the seed's hue (tertiary turned by 60 degrees) at falling chroma, the neutrals nearly grey.
    // `primary` and `surface`, when given, replace those two roles and nothing else.
    static ColorScheme fromSeed(const QColor& seed, bool dark, std::optional<QColor> primary = std::nullopt,
                                std::optional<QColor> surface = std::nullopt);
};

} // namespace quorvel
