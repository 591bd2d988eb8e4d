/*
 * Paints a share between 0 and 1 as a rounded bar. setFill stores the clamped share, renames the
 * widget for assistive tools and asks for a repaint; paintEvent then works from that share alone.
 */
#include "features/surveys/ui/survey_bar.h"

#include "core/widgets/kit_palette.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorvel {

SurveyBar::SurveyBar(double fill, int height, QWidget* parent) : QWidget(parent), _fill(0)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Going through setFill gives the first value the same clamping and accessible name as later
    // ones.
    setFill(fill);
}

void SurveyBar::setFill(double fill)
{
    _fill = std::clamp(fill, 0.0, 1.0);
    setAccessibleName(QString::number(qRound(_fill * 100)) + QLatin1Char('%'));
    update();
}

void SurveyBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track = rect();
    const double radius = track.height() / 2;
    const QColor accent = KitPalette::current().primary;
    p.setBrush(KitPalette::tint(accent, 0.15));
    p.drawRoundedRect(track, radius, radius);
    if (_fill <= 0)
        return;
    QRectF filled = track;
    // A share of 0.25 on a 200 pixel track fills 50 pixels.
    filled.setWidth(track.width() * _fill);
    // The bar grows from the start side.
    if (layoutDirection() == Qt::RightToLeft)
        filled.moveRight(track.right());
    p.setBrush(accent);
    p.drawRoundedRect(filled, radius, radius);
}

} // namespace quorvel
