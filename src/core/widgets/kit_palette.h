#pragma once

#include "core/theme/app_theme_data.h"

#include <QColor>
#include <QList>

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

    // The tones a pill can carry besides primary and muted; blue is the brand's accent of badges,
    // avatars and states that are under way.
    static constexpr QRgb kBlue = 0xFF0078AE;
    static constexpr QRgb kGreen = 0xFF1F7D32;
    static constexpr QRgb kAmber = 0xFFE08600;
    static constexpr QRgb kPurple = 0xFF6A4FB0;
    static constexpr QRgb kRed = 0xFFB3261E;
    // A deeper amber for what only may be viewed, and an ochre for what changed since it was opened.
    static constexpr QRgb kAmberDeep = 0xFFC77700;
    static constexpr QRgb kOchre = 0xFFB7791F;
    // The ocean blue of chats and of a person who is busy, the bright green of one who is online, the green
    // of a verified identity, and the deep blue of a signer or a changed entry.
    static constexpr QRgb kOcean = 0xFF0A7FB0;
    static constexpr QRgb kOnlineGreen = 0xFF3DDC84;
    static constexpr QRgb kVerifiedGreen = 0xFF00A15A;
    static constexpr QRgb kDeepBlue = 0xFF1565C0;

    static const KitPalette& light();
    static const KitPalette& dark();
    // The palette of the appearance in use (AppTheme::isDark()).
    static const KitPalette& current();
    // The theme of the appearance in use, for card, input and button colours.
    static const AppThemeData& theme();

    // The title and the muted colour of the appearance in use, as they are. Given to KitText as its
    // colour, they are asked at every paint and follow a change of appearance.
    static QColor currentTitle() { return current().title; }
    static QColor currentMuted() { return current().muted; }

    // The green of a success sign in the appearance in use (kGreen, lightened on the dark page where the
    // printed green is too dark to read).
    static QColor success();

    // `color` at `opacity` (0 to 1), for tinted fills.
    static QColor tint(QColor color, double opacity);

    // The contrast text needs on its background, as accessibility guidelines (WCAG AA) ask.
    static constexpr double kTextContrast = 4.5;
    // The contrast ratio of two colours (1 to 21), their transparency ignored.
    static double contrast(const QColor& a, const QColor& b);
    // `layer` laid over the opaque `base` at the layer's own opacity.
    static QColor over(const QColor& base, const QColor& layer);
    // `tone` for text or a glyph on each of `backgrounds`: the tone itself where it reads at
    // kTextContrast, else the nearest shade of it (darker on light backgrounds, lighter on dark ones)
    // that does. A tint laid over the backgrounds (a pill's fill) is given as `fill`.
    static QColor readable(const QColor& tone, const QList<QColor>& backgrounds, const QColor& fill = {});
    // `tone` for text on the surfaces of the appearance in use (the page and the cards), in `fill`
    // when the text sits on a tinted fill.
    static QColor textTone(const QColor& tone, const QColor& fill = {});
    // The scrim that dims the window under a sheet or a dialog.
    static QColor scrim();
    // The muted colour for secondary text on the surfaces of the appearance in use.
    static QColor mutedText();
    // The text or icon colour on a solid `fill`: white where it reads, else the dark ink.
    static QColor contentOn(const QColor& fill);
};

} // namespace quorvel
