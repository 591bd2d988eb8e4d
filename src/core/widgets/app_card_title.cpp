#include "core/widgets/app_card_title.h"

#include "core/widgets/kit_palette.h"

namespace quorvel {

AppCardTitle::AppCardTitle(const QString& text, int maxLines, QWidget* parent)
    : KitText(
          text, {.pixelSize = 15, .weight = QFont::Bold}, [] { return KitPalette::current().title; }, parent)
{
    setMaxLines(maxLines);
}

} // namespace quorvel
