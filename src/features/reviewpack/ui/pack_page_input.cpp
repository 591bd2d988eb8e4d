/*
 * Turns left-button mouse events over a page into a drawing stroke or a single tap, as the gesture
 * given to place() decides. The press stores its point, moves are passed on only while drawing,
 * and release ends either kind of gesture. Hiding the widget ends it too, so a stroke under way
 * finishes with pointerUp or pointerCancelled.
 */
#include "features/reviewpack/ui/pack_page_input.h"

#include <QLineF>
#include <QMouseEvent>

namespace quorvel {

PackPageInput::PackPageInput(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("packPageInput"));
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::CrossCursor);
    hide();
}

void PackPageInput::place(int page, const QRectF& rect, Gesture gesture)
{
    _page = page;
    _gesture = gesture;
    // Rounds outwards to whole pixels: x 10.4 and width 100.2 become x 10 and width 101.
    setGeometry(rect.toAlignedRect());
    setVisible(gesture != Gesture::none && !rect.isEmpty());
    if (isVisible())
        raise();
}

void PackPageInput::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    event->accept();
    _pressAt = event->position();
    _drawing = _gesture == Gesture::draw;
    if (_drawing)
        Q_EMIT pointerDown(_page, event->position());
}

void PackPageInput::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (_drawing)
        Q_EMIT pointerMoved(event->position());
}

void PackPageInput::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !_pressAt)
        return;
    event->accept();
    const QPointF pressAt = *std::exchange(_pressAt, std::nullopt);
    if (std::exchange(_drawing, false)) {
        // pointerUp carries only the page size, so the release point goes out as a last move.
        Q_EMIT pointerMoved(event->position());
        Q_EMIT pointerUp(width(), height());
        return;
    }
    if (_gesture == Gesture::tap && QLineF(pressAt, event->position()).length() <= kTapSlop)
        Q_EMIT tapped(_page, event->position(), width(), height());
}

void PackPageInput::hideEvent(QHideEvent* event)
{
    // A receiver taken away mid-gesture cancels it.
    if (std::exchange(_drawing, false))
        Q_EMIT pointerCancelled();
    _pressAt.reset();
    QWidget::hideEvent(event);
}

} // namespace quorvel
