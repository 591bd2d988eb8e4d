#include "features/reviewpack/ui/pack_page_input.h"

#include "core/util/async.h"
#include "features/reviewpack/ui/review_pack_screen.h"

#include <QLineF>
#include <QMouseEvent>

namespace quorvel {

PackPageInput::PackPageInput(ReviewPackScreen& screen, QWidget* parent) : QWidget(parent), _screen(screen)
{
    setObjectName(QStringLiteral("packPageInput"));
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::CrossCursor);
    hide();
}

void PackPageInput::place(int page, const QRectF& rect, bool active)
{
    _page = page;
    setGeometry(rect.toAlignedRect());
    setVisible(active && !rect.isEmpty());
    if (isVisible())
        raise();
}

void PackPageInput::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    event->accept();
    _pressAt = event->position();
    _drawing = _screen._isDrawTool();
    if (_drawing)
        _screen._pointerDown(_page, event->position());
}

void PackPageInput::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (_drawing)
        _screen._pointerMove(event->position());
}

void PackPageInput::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !_pressAt)
        return;
    event->accept();
    const QPointF pressAt = *std::exchange(_pressAt, std::nullopt);
    if (std::exchange(_drawing, false)) {
        _screen._pointerMove(event->position());
        _screen._pointerUp(width(), height());
        return;
    }
    if (_screen._isTapTool() && QLineF(pressAt, event->position()).length() <= kTapSlop)
        spawn(_screen._handleTap(_page, event->position(), width(), height()));
}

void PackPageInput::hideEvent(QHideEvent* event)
{
    // A receiver taken away mid-gesture cancels it.
    if (std::exchange(_drawing, false))
        _screen._pointerCancel();
    _pressAt.reset();
    QWidget::hideEvent(event);
}

} // namespace quorvel
