/*
 * Shows the application's image at a fixed height, or a glyph when the image could not be loaded.
 * The choice is made once, at construction, and both the width and the painting follow from it.
 */
#include "core/widgets/app_mark.h"

#include "core/util/app_assets.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"

#include <QPainter>

namespace quorvel {

AppMark::AppMark(int height, AppIcon::Glyph fallback, QWidget* parent)
    : QWidget(parent)
    , _height(height)
    , _fallback(fallback)
    // Decoded at twice the shown height, so the mark stays sharp on high-density screens.
    , _image(AppAssets::pngPixmap(QString::fromLatin1(kIconAsset), height, height * 2))
{
    setObjectName(QStringLiteral("appMark"));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Must come after the image is loaded, since the width is taken from it.
    setFixedWidth(sizeHint().width());
}

QSize AppMark::sizeHint() const
{
    if (_image.isNull())
        return {_height, _height};
    // Counted in layout units, not pixels: a pixmap 80 pixels high with a device pixel ratio of 2
    // is 40 high here.
    return (_image.deviceIndependentSize()).toSize();
}

void AppMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QPointF((width() - _image.deviceIndependentSize().width()) / 2, 0), _image);
        return;
    }
    AppIcon::paint(painter, QRectF(rect()), _fallback, KitPalette::current().primary, isRightToLeft());
}

} // namespace quorvel
