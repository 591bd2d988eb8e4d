#pragma once

#include <QString>

namespace quorvel {

enum class ThemeMode { system, light, dark };

// "light" and "dark" exactly; anything else, other letter case included, is the system mode.
ThemeMode parseThemeMode(const QString& text);
// "system", "light" or "dark".
QString themeModeName(ThemeMode mode);

} // namespace quorvel
