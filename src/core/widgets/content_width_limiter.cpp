/*
 * Places one child by hand instead of through a layout, so the class also has to pass on what a
 * layout would: size hints, size policy and requests for a new layout.
 */
#include "core/widgets/content_width_limiter.h"

#include <QEvent>
#include <QStyle>
#include <algorithm>

namespace quorvel {

ContentWidthLimiter::ContentWidthLimiter(QWidget* child, int maxWidth, QWidget* parent)
    : QWidget(parent)
    , _child(child)
    , _maxWidth(maxWidth)
{
    _child->setParent(this);
    // Changing the parent hides a widget, so it has to be shown again.
    _child->show();
    setSizePolicy(_child->sizePolicy());
}

QSize ContentWidthLimiter::sizeHint() const
{
    const QSize hint = _child->sizeHint();
    return {std::min(hint.width(), _maxWidth), hint.height()};
}

QSize ContentWidthLimiter::minimumSizeHint() const
{
    const QSize hint = _child->minimumSizeHint();
    return {std::min(hint.width(), _maxWidth), hint.height()};
}

void ContentWidthLimiter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _place();
}

bool ContentWidthLimiter::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The child's updateGeometry() arrives here as a LayoutRequest; it is handed on so that the
    // outer layout asks for the hints again.
    if (event->type() == QEvent::LayoutDirectionChange)
        _place();
    else if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return handled;
}

void ContentWidthLimiter::_place()
{
    const QRect area = rect();
    const QRect logical(area.topLeft(), QSize(std::min(area.width(), _maxWidth), area.height()));
    // Mirrors the rectangle for right-to-left: 560 wide in a 1000 wide frame, the child starts at
    // x = 440 instead of 0.
    _child->setGeometry(QStyle::visualRect(layoutDirection(), area, logical));
}

} // namespace quorvel
