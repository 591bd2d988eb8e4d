/*
 * Hands KitText a fixed style and a function that looks up the muted colour, then marks the label
 * a heading.
 */
#include "core/widgets/app_section_label.h"

#include "core/widgets/kit_palette.h"

namespace quorvel {

AppSectionLabel::AppSectionLabel(const QString& text, QWidget* parent)
    : KitText(
          text, {.pixelSize = 12.5, .weight = QFont::Bold, .letterSpacing = 0.2},
          [] { return KitPalette::mutedText(); }, parent)
{
    setHeading(true);
}

} // namespace quorvel
