#pragma once

#include "core/theme/app_theme_data.h"
#include "core/theme/theme_mode.h"

namespace quorvel {

// The application's two appearances and the process-wide dark flag.
class AppTheme {
public:
    // The design's family of the light theme; the bundled IBM Plex Sans Arabic answers to it.
    static constexpr const char* kLightFontFamily = "IBMPlexSansArabic";
    // The page background of each appearance.
    static constexpr QRgb kLightBackground = 0xF2F6FB;
    static constexpr QRgb kDarkBackground = 0x0E1621;

    static const AppThemeData& light();
    static const AppThemeData& dark();
    // The appearance a theme mode stands for, given whether the desktop prefers dark.
    static const AppThemeData& forMode(ThemeMode mode, bool systemPrefersDark);

    // True while the appearance in use is dark; false until a theme is applied.
    static bool isDark();
    static void setDark(bool dark);
    // The page background of the current appearance.
    static QColor appBackground();

    // Puts `theme` in force for the whole application: Fusion style, palette, font and style sheet;
    // sets the dark flag from it.
    static void apply(const AppThemeData& theme);

    // Registers the bundled font files under kLightFontFamily. Runs once; later calls do nothing.
    static void ensureFontsLoaded();
};

} // namespace quorvel
