/*
 * Draws a tappable surface whose content lives in the layout installed on it, so every size
 * question is answered by that layout and painting adds just a background and a state tint.
 * QAbstractButton supplies clicks, focus and the pressed state; paintEvent reads them afresh on
 * each repaint.
 */
#include "core/widgets/tap_card.h"

#include "core/widgets/kit_palette.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

constexpr double kTapHoverOpacity = 0.05;

} // namespace

TapCard::TapCard(Look look, QWidget* parent) : QAbstractButton(parent), _look(look)
{
    setCursor(Qt::PointingHandCursor);
    // Tab focus only: a mouse click does not take focus, so the focus tint does not linger after a
    // tap.
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt repaint on mouse enter and leave, which the underMouse() test in paintEvent depends
    // on.
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize TapCard::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

QSize TapCard::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QAbstractButton::minimumSizeHint();
}

bool TapCard::hasHeightForWidth() const
{
    return layout() && layout()->hasHeightForWidth();
}

int TapCard::heightForWidth(int width) const
{
    return layout() ? layout()->totalHeightForWidth(width) : -1;
}

void TapCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppThemeData& theme = KitPalette::theme();
    QPainterPath shape;
    // The half-pixel inset keeps a one-pixel antialiased border on whole pixels and inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = _look == Look::card ? theme.cardRadius : 10;
    shape.addRoundedRect(box, radius, radius);
    if (_look == Look::card) {
        painter.fillPath(shape, theme.cardBackground);
        painter.setPen(QPen(theme.cardBorder, theme.cardBorderWidth));
        painter.drawPath(shape);
    }
    // Hover and focus share the 0.05 tint and do not add up; pressing doubles it to 0.10.
    if (underMouse() || isDown() || hasFocus()) {
        painter.fillPath(shape, KitPalette::tint(KitPalette::current().primary,
                                                 isDown() ? 2 * kTapHoverOpacity : kTapHoverOpacity));
    }
}

} // namespace quorvel
