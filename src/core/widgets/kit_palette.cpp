#include "core/widgets/kit_palette.h"

#include "core/theme/app_theme.h"

namespace quorvel {

const KitPalette& KitPalette::light()
{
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
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace quorvel
