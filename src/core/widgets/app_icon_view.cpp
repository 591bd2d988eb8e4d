#include "core/widgets/app_icon_view.h"

#include "core/widgets/app_icon.h"
#include "core/widgets/kit_accessibility.h"

#include <QPainter>
#include <QtMath>

namespace quorvel {

AppIconView::AppIconView(AppIcon::Glyph glyph, double size, ColorFn color, QWidget* parent)
    : QWidget(parent)
    , _glyph(glyph)
    , _size(size)
    , _color(std::move(color))
{
    // An icon beside a text that says the same; a caller that gives it a name makes it a picture.
    KitAccessibility::install();
    KitAccessibility::setDecorative(this);
    setFixedSize(sizeHint());
}

void AppIconView::setGlyph(AppIcon::Glyph glyph)
{
    _glyph = glyph;
    update();
}

void AppIconView::setColor(ColorFn color)
{
    _color = std::move(color);
    update();
}

QSize AppIconView::sizeHint() const
{
    const int side = qCeil(_size);
    return {side, side};
}

void AppIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF box((width() - _size) / 2, (height() - _size) / 2, _size, _size);
    AppIcon::paint(painter, box, _glyph, _color(), layoutDirection() == Qt::RightToLeft);
}

} // namespace quorvel
