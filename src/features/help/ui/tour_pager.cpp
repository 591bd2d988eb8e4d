/*
 * Shows a row of pages at a fractional scroll position, which both the slide animation and a drag
 * change before calling _layoutPages(). A drag follows the pointer directly, and its release picks
 * a target page and hands over to animateTo(). The current index changes when a slide starts, not
 * when it ends.
 */
#include "features/help/ui/tour_pager.h"

#include <QMouseEvent>
#include <QVariantAnimation>

namespace quorvel {

namespace {

// A swipe that moves the pages this far (in page widths) changes the page, even when released early.
constexpr double kSwipeThreshold = 0.2;

} // namespace

TourPager::TourPager(QList<QWidget*> pages, QWidget* parent)
    : QWidget(parent)
    , _pages(std::move(pages))
    , _slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("tourPager"));
    // Presses on a page's content that the content does not take reach the pager, so drags that start
    // anywhere on a page swipe.
    for (QWidget* page : _pages)
        page->setParent(this);
    _slide->setDuration(kChangeMs);
    _slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _position = value.toDouble();
        _layoutPages();
    });
}

void TourPager::animateTo(int index)
{
    index = std::clamp(index, 0, count() - 1);
    _slide->stop();
    // Starting from _position rather than from the current page lets a released drag or an
    // interrupted slide go on from where it stands.
    _slide->setStartValue(_position);
    _slide->setEndValue(double(index));
    _setCurrent(index);
    _slide->start();
}

void TourPager::_setCurrent(int index)
{
    if (index == _current)
        return;
    _current = index;
    emit currentChanged(index);
}

void TourPager::_layoutPages()
{
    const int w = width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < count(); ++i) {
        // At position 1.25 and width 400, page 1 lies at -100 and page 2 at 300. Page 0 is 1.25
        // pages away and gets hidden. In right-to-left the signs flip.
        const double offset = (i - _position) * w;
        const int x = int(std::round(rtl ? -offset : offset));
        _pages[i]->setGeometry(x, 0, w, height());
        _pages[i]->setVisible(std::abs(i - _position) < 1.0);
    }
}

void TourPager::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _layoutPages();
}

void TourPager::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        _layoutPages();
}

void TourPager::_dragStart(QPointF at)
{
    // A page still sliding in settles at once, so the new drag starts from it.
    if (_slide->state() == QAbstractAnimation::Running) {
        _slide->stop();
        // _current already holds the target of the stopped slide, so this jumps to its end.
        _position = _current;
        _layoutPages();
    }
    _dragging = true;
    _dragOrigin = at;
    _dragStartPosition = _position;
}

void TourPager::_dragMove(QPointF at)
{
    if (!_dragging || width() <= 0)
        return;
    const double moved = (at.x() - _dragOrigin.x()) / width();
    const double forward = layoutDirection() == Qt::RightToLeft ? moved : -moved;
    _position = std::clamp(_dragStartPosition + forward, 0.0, double(count() - 1));
    _layoutPages();
}

void TourPager::_dragEnd(QPointF at)
{
    if (!_dragging)
        return;
    _dragMove(at);
    _dragging = false;
    const double travelled = _position - _dragStartPosition;
    // Starting from page 1 at width 400, a drag of 100 pixels to the left reaches 1.25 and goes on
    // to page 2. One of 60 pixels reaches only 1.15 and slides back to page 1.
    int target = int(std::round(_dragStartPosition));
    if (travelled >= kSwipeThreshold)
        target = int(std::ceil(_position));
    else if (travelled <= -kSwipeThreshold)
        target = int(std::floor(_position));
    animateTo(target);
}

void TourPager::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        _dragStart(event->globalPosition());
}

void TourPager::mouseMoveEvent(QMouseEvent* event)
{
    _dragMove(event->globalPosition());
}

void TourPager::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        _dragEnd(event->globalPosition());
}

} // namespace quorvel
