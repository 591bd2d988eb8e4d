/*
 * Converts a theme mode to its name and back, with system as the fallback both ways; the two
 * functions must agree on the spelling of each name.
 */
#include "core/theme/theme_mode.h"

using namespace Qt::StringLiterals;

namespace quorvel {

ThemeMode parseThemeMode(const QString& text)
{
    if (text == "light"_L1)
        return ThemeMode::light;
    if (text == "dark"_L1)
        return ThemeMode::dark;
    return ThemeMode::system;
}

QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return u"light"_s;
    case ThemeMode::dark:
        return u"dark"_s;
    case ThemeMode::system:
        break;
    }
    return u"system"_s;
}

} // namespace quorvel
