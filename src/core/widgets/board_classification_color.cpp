/*
 * Tests the code against each known spelling in turn. The matched colours are fixed in every
 * appearance, while the fallback is read from the current palette.
 */
#include "core/widgets/board_classification_color.h"

#include "core/widgets/kit_palette.h"

using namespace Qt::StringLiterals;

namespace quorvel {

QColor boardClassificationColor(const QString& code)
{
    if (code == u"INDEPENDENT")
        return QColor::fromRgba(0xFF0E7C5A);
    if (code == u"EXECUTIVE")
        return QColor::fromRgba(0xFFB5622A);
    if (code == u"NON_EXECUTIVE")
        return QColor::fromRgba(0xFF4A6178);
    return KitPalette::current().muted;
}

} // namespace quorvel
