/*
 * Paints a disc in a faint tint of the primary colour with the glyph centred on it. The palette is
 * read at each paint, so a changed primary colour shows after a repaint.
 */
#include "features/help/ui/help_icon_circle.h"

#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"

#include <QPainter>

namespace quorvel {

namespace {

constexpr double kHelpIconCircleTint = 0.12;

} // namespace

HelpIconCircle::HelpIconCircle(AppIcon::Glyph icon, int diameter, double iconSize, QWidget* parent)
    : QWidget(parent)
    , _icon(icon)
    , _iconSize(iconSize)
{
    setFixedSize(diameter, diameter);
}

void HelpIconCircle::paintEvent(QPaintEvent*)
{
    const QColor primary = KitPalette::current().primary;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(KitPalette::tint(primary, kHelpIconCircleTint));
    painter.drawEllipse(QRectF(rect()));
    // In a 52-pixel circle a 28-pixel glyph starts at (52 - 28) / 2 = 12 on both axes.
    const QRectF glyph((width() - _iconSize) / 2, (height() - _iconSize) / 2, _iconSize, _iconSize);
    AppIcon::paint(painter, glyph, _icon, primary, layoutDirection() == Qt::RightToLeft);
}

} // namespace quorvel
