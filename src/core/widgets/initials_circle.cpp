/*
 * Paints a filled disc with centred text in a widget of fixed square size, reading the palette at
 * each paint so that a repaint is enough to follow a change of colours.
 */
#include "core/widgets/initials_circle.h"

#include "core/theme/app_metrics.h"
#include "core/widgets/kit_palette.h"

#include <QPainter>

namespace quorvel {

InitialsCircle::InitialsCircle(const QString& initials, int side, QWidget* parent)
    : QWidget(parent)
    , _initials(initials)
{
    setFixedSize(side, side);
    setAccessibleName(initials);
}

void InitialsCircle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = KitPalette::tint(KitPalette::current().primary, 0.16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(rect()));
    QFont f = font();
    // The text size does not follow `side`: a larger circle keeps the same lettering.
    f.setPixelSize(int(FontSize::label));
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(KitPalette::textTone(KitPalette::current().primary, fill));
    painter.drawText(rect(), Qt::AlignCenter, _initials);
}

} // namespace quorvel
