/*
 * Paints an icon centred on a rounded square filled with a faint tint of the same colour. The
 * widget's fixed size, the square and the icon all derive from the one side length given at
 * construction.
 */
#include "core/widgets/app_icon_badge.h"

#include "core/widgets/app_icon.h"
#include "core/widgets/kit_accessibility.h"

#include "core/widgets/kit_palette.h"

#include <QPainter>
#include <QtMath>

namespace quorvel {

namespace {

constexpr double kIconBadgeRadius = 10;
constexpr double kIconBadgeFillOpacity = 0.10;
constexpr double kIconShare = 0.52;

} // namespace

AppIconBadge::AppIconBadge(AppIcon::Glyph icon, const QColor& color, double size, QWidget* parent)
    : QWidget(parent)
    , _icon(icon)
    , _color(color)
    , _size(size)
{
    // An icon beside a text that says the same; a caller that gives it a name makes it a picture.
    KitAccessibility::install();
    KitAccessibility::setDecorative(this);
    setFixedSize(sizeHint());
}

double AppIconBadge::iconSize() const
{
    // A badge of 38 holds an icon of 38 * 0.52 = 19.76, which leaves 9.12 on each side.
    return _size * kIconShare;
}

QSize AppIconBadge::sizeHint() const
{
    // Rounded up, so that a fractional side is not cut off: 38.5 gives a widget of 39.
    const int side = qCeil(_size);
    return {side, side};
}

void AppIconBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, _size, _size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(KitPalette::tint(_color, kIconBadgeFillOpacity));
    painter.drawRoundedRect(box, kIconBadgeRadius, kIconBadgeRadius);
    const double icon = iconSize();
    AppIcon::paint(painter, QRectF((_size - icon) / 2, (_size - icon) / 2, icon, icon), _icon, _color,
                   layoutDirection() == Qt::RightToLeft);
}

} // namespace quorvel
