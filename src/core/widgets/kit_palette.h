#pragma once

#include "core/theme/app_theme_data.h"

#include <QColor>

namespace quorvel {

// The colour roles of the shared interface kit in one appearance. Kit elements ask for `current()`
// each time they paint, so a change of appearance redraws them in the new colours.
struct KitPalette {
    // Selected tab, active filter, links and accents.
    QColor primary;
    // Text and icons on a primary fill.
    QColor onPrimary;
    // Secondary text and icons, inactive controls.
    QColor muted;
    // Outline of inactive tabs and chips.
    QColor outline;
    // Title text.
    QColor title;
    // Refusals and failures: the sign, its pale container and the container's outline.
    QColor danger;
    QColor dangerContainer;
    QColor dangerOutline;

    // The tones a pill can carry besides primary and muted.
    static constexpr QRgb kGreen = 0xFF1F7D32;
    static constexpr QRgb kAmber = 0xFFE08600;
    static constexpr QRgb kPurple = 0xFF6A4FB0;
    static constexpr QRgb kRed = 0xFFB3261E;

    static const KitPalette& light();
    static const KitPalette& dark();
    // The palette of the appearance in use (AppTheme::isDark()).
    static const KitPalette& current();
    // The theme of the appearance in use, for card, input and button colours.
    static const AppThemeData& theme();

    // The green of a success sign in the appearance in use (kGreen, lightened on the dark page where the
    // printed green is too dark to read).
    static QColor success();

    // `color` at `opacity` (0 to 1), for tinted fills.
    static QColor tint(QColor color, double opacity);
};

} // namespace quorvel
