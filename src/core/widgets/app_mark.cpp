#include "core/widgets/app_mark.h"

#include "core/util/app_assets.h"
#include "core/widgets/kit_palette.h"

#include <QImageReader>
#include <QPainter>

namespace quorvel {

namespace {

// Decoded at twice the shown height, so the mark stays sharp on high-density screens.
QPixmap loadMark(int height)
{
    QImageReader reader(AppAssets::path(QString::fromLatin1(AppMark::kIconAsset)));
    const QSize size = reader.size();
    const int decodeHeight = height * 2;
    if (size.isValid() && size.height() > 0)
        reader.setScaledSize(QSize(qMax(1, size.width() * decodeHeight / size.height()), decodeHeight));
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(double(image.height()) / height);
    return pixmap;
}

} // namespace

AppMark::AppMark(int height, AppIcon::Glyph fallback, QWidget* parent)
    : QWidget(parent)
    , _height(height)
    , _fallback(fallback)
    , _image(loadMark(height))
{
    setObjectName(QStringLiteral("appMark"));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedWidth(sizeHint().width());
}

QSize AppMark::sizeHint() const
{
    if (_image.isNull())
        return {_height, _height};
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
