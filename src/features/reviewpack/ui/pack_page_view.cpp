/*
 * Shows a document's pages in a row, addressed by a fractional position: 2.5 lies halfway between
 * pages 3 and 4. Turns, drags and jumps move it through _setPosition(), which derives the page
 * number, and _settle() ends them on a whole page and trims the image cache. Images arrive later
 * from coroutines started by _render(), and are kept only if the view is alive and the ticket is
 * still the newest for that page. Painting uses whatever images are there and fills white for the
 * rest.
 */
#include "features/reviewpack/ui/pack_page_view.h"

#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_failure.h"
#include "core/util/async.h"
#include "core/util/clock.h"

#include <QApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace quorvel {

namespace {

constexpr std::chrono::milliseconds kFrame{16};
// A pointer that rested this long before letting go carries no speed.
constexpr std::chrono::milliseconds kStillAfter{100};

} // namespace

PackPageView::PackPageView(QWidget* parent)
    : QWidget(parent)
    , _clock(&Clock::system())
    , _ticker(_clock->createTimer(this))
{
    setObjectName(QStringLiteral("packPageView"));
    _ticker->setSingleShot(true);
    connect(_ticker, &ClockTimer::timeout, this, &PackPageView::_tick);
}

PackPageView::~PackPageView()
{
    *_alive = false;
}

void PackPageView::setClock(Clock* clock)
{
    Clock* next = clock ? clock : &Clock::system();
    if (next == _clock)
        return;
    const bool running = _ticker->isActive();
    delete _ticker;
    _clock = next;
    _ticker = _clock->createTimer(this);
    _ticker->setSingleShot(true);
    connect(_ticker, &ClockTimer::timeout, this, &PackPageView::_tick);
    if (running)
        _ticker->start(kFrame);
}

int PackPageView::_pageCount() const
{
    return _document ? _document->pageCount() : 0;
}

int PackPageView::_forward() const
{
    return layoutDirection() == Qt::RightToLeft ? -1 : 1;
}

bool PackPageView::isAnimating() const
{
    return _animating;
}

void PackPageView::setSwipeEnabled(bool enabled)
{
    _swipeEnabled = enabled;
}

// Sets page and position directly, so neither pageChanged nor settled is emitted for the new
// document.
void PackPageView::setDocument(std::shared_ptr<PdfDocument> document, int page)
{
    _document = std::move(document);
    _ticker->stop();
    _animating = false;
    _pressAt.reset();
    _page = page;
    _position = page - 1;
    _images.clear();
    _tickets.clear();
    // _tickets is now empty and a lookup in it gives 0, while tickets start at 1 and are not
    // reused, so a late image of the old document is dropped.
    ++_ticket;
    _render(_page);
    update();
}

void PackPageView::setPage(int page)
{
    if (page < 1 || page > _pageCount())
        return;
    _ticker->stop();
    _animating = false;
    _setPosition(page - 1);
    _settle();
}

void PackPageView::animateTo(int page)
{
    if (page < 1 || page > _pageCount())
        return;
    _from = _position;
    _to = page - 1;
    // Already at rest there: settled is emitted at once, so a listener waiting for it is not left
    // hanging.
    if (_from == _to && !_animating) {
        _settle();
        return;
    }
    _startedAt = _clock->elapsed();
    _animating = true;
    // Pages flown past are not worth a render; the one arrived at is.
    _render(page);
    _ticker->start(kFrame);
}

void PackPageView::_tick()
{
    if (!_animating) {
        _ticker->stop();
        return;
    }
    const std::chrono::milliseconds passed = _clock->elapsed() - _startedAt;
    // Halfway, at 110 of 220 ms, t is 0.5 and the ease-out gives 0.875: a turn from 0 to 1 stands
    // at 0.875.
    const double t = std::clamp(double(passed.count()) / kTurnDuration.count(), 0.0, 1.0);
    static const QEasingCurve easeOut(QEasingCurve::OutCubic);
    _setPosition(_from + (_to - _from) * easeOut.valueForProgress(t));
    if (t >= 1) {
        _animating = false;
        _settle();
        return;
    }
    // A frame at a time, the last one exactly at the end of the turn.
    _ticker->start(std::min(kFrame, kTurnDuration - passed));
}

void PackPageView::_setPosition(double position)
{
    _position = position;
    // Halves round up, so position 1.4 is page 2 and 1.5 is page 3. The inner max keeps the
    // clamp's bounds in order when there are no pages.
    const int page = std::clamp(int(std::lround(position)) + 1, 1, std::max(1, _pageCount()));
    update();
    if (page != _page) {
        _page = page;
        Q_EMIT pageChanged(page);
    }
}

void PackPageView::_settle()
{
    _position = _page - 1;
    // Only the pages next to the one shown are worth keeping.
    for (auto it = _images.begin(); it != _images.end();)
        it = std::abs(it.key() - _page) > 1 ? _images.erase(it) : std::next(it);
    _renderVisible();
    update();
    Q_EMIT settled(_page);
}

QRectF PackPageView::pageRect(int page) const
{
    if (!_document || page < 1 || page > _document->pageCount() || width() <= 0 || height() <= 0)
        return {};
    const QSizeF points = _document->pageSize(page - 1);
    if (points.width() <= 0 || points.height() <= 0)
        return {};
    const double ratio = points.width() / points.height();
    const double areaRatio = double(width()) / height();
    // A 600 by 800 page in a 1000 by 800 view has ratio 0.75 against 1.25, so the height limits
    // it: 600 by 800, starting at x 200.
    QSizeF size = ratio > areaRatio ? QSizeF(width(), width() / ratio) : QSizeF(height() * ratio, height());
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void PackPageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _renderVisible();
}

void PackPageView::_renderVisible()
{
    // Position 2.0 needs page 3 alone, 2.3 needs pages 3 and 4. A page past the end has an empty
    // rect and _render() skips it.
    const int first = int(std::floor(_position)) + 1;
    _render(first);
    if (double(first - 1) != _position)
        _render(first + 1);
}

void PackPageView::_render(int page)
{
    const QRectF rect = pageRect(page);
    if (rect.isEmpty())
        return;
    const QSizeF points = _document->pageSize(page - 1);
    const double dpr = devicePixelRatioF();
    // Page sizes are in points, 72 to the inch. A page 600 points wide drawn 900 wide at a device
    // ratio of 2 would need scale 3; the cap of 150 / 72 makes it about 2.08, or 1250 pixels.
    const double scale = std::min(rect.width() * dpr / points.width(), kMaxDpi / 72.0);
    const QSize pixels(qMax(1, qRound(points.width() * scale)), qMax(1, qRound(points.height() * scale)));
    // A missing page yields a null image, whose size cannot match because pixels is at least 1 by
    // 1.
    if (_images.value(page).size() == pixels)
        return;
    const int ticket = ++_ticket;
    _tickets.insert(page, ticket);
    // The coroutine's values are passed as arguments, not captured: captures would die with the
    // lambda at the end of this statement, while arguments live in the coroutine frame until it
    // ends. view is a bare pointer and may be used only after alive has been checked.
    spawn([](PackPageView* view, std::shared_ptr<bool> alive, std::shared_ptr<PdfDocument> document, int page,
             QSize pixels, int ticket) -> QCoro::Task<> {
        QImage image;
        bool unreadable = false;
        try {
            image = co_await document->render(page - 1, pixels);
        } catch (const PdfEngineException& e) {
            unreadable = e.kind() == PdfFailureKind::Damaged || e.kind() == PdfFailureKind::TimedOut;
        } catch (...) {
        }
        // A disposed document or a lost worker: the page stays blank until the next layout. A page that
        // brought the worker down, or kept it busy until it was ended, is reported.
        if (image.isNull()) {
            if (unreadable && *alive)
                Q_EMIT view->pageFailed(page);
            co_return;
        }
        if (!*alive || view->_tickets.value(page) != ticket)
            co_return;
        view->_tickets.remove(page);
        view->_images.insert(page, image);
        view->update();
        Q_EMIT view->rendered(page);
    }(this, _alive, _document, page, pixels, ticket));
}

void PackPageView::paintEvent(QPaintEvent*)
{
    if (_pageCount() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int first = int(std::floor(_position)) + 1;
    // The view is one page wide, so at most two pages overlap it. Left to right, at position 2.3
    // page 3 is shifted by -0.3 widths and page 4 by 0.7; at 2.0 page 4 lies a full width away and
    // is skipped below.
    for (int page : {first, first + 1}) {
        const QRectF rest = pageRect(page);
        if (rest.isEmpty())
            continue;
        const double offset = ((page - 1) - _position) * width() * _forward();
        if (std::abs(offset) >= width())
            continue;
        const QRectF rect = rest.translated(offset, 0);
        const QImage image = _images.value(page);
        if (image.isNull())
            painter.fillRect(rect, Qt::white);
        else
            painter.drawImage(rect, image);
        if (_decorator) {
            painter.save();
            painter.translate(rect.topLeft());
            _decorator(painter, page, rect.size());
            painter.restore();
        }
    }
}

void PackPageView::setDecorator(Decorator decorator)
{
    _decorator = std::move(decorator);
    update();
}

void PackPageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || _pageCount() <= 0) {
        event->ignore();
        return;
    }
    // Pages that hold still (a selection, a following reader) still take taps.
    _tapOnly = !_swipeEnabled;
    if (_tapOnly) {
        _pressAt = event->position();
        _horizontalDrag = false;
        _verticalDrag = false;
        event->accept();
        return;
    }
    // A touch during a turn holds the pages where they are.
    _ticker->stop();
    _animating = false;
    _pressAt = event->position();
    _pressPosition = _position;
    _horizontalDrag = false;
    _verticalDrag = false;
    _lastAt = event->position();
    _lastAtTime = _clock->elapsed();
    _velocity = {};
    event->accept();
}

void PackPageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!_pressAt) {
        event->ignore();
        return;
    }
    const QPointF delta = event->position() - *_pressAt;
    // Here _verticalDrag only means that the press moved; the release clears it without a fling.
    if (_tapOnly) {
        // A press that wanders is no tap.
        if (delta.manhattanLength() >= QApplication::startDragDistance())
            _verticalDrag = true;
        event->accept();
        return;
    }
    // The direction is decided once, at the first move past the drag distance, and holds until the
    // release.
    if (!_horizontalDrag && !_verticalDrag && delta.manhattanLength() >= QApplication::startDragDistance()) {
        if (std::abs(delta.x()) >= std::abs(delta.y()))
            _horizontalDrag = true;
        else
            _verticalDrag = true;
    }
    const std::chrono::milliseconds now = _clock->elapsed();
    // Moves within the same millisecond are left for the next sample, which avoids a division by
    // zero and loses no distance. 12 pixels in 16 ms give 750 per second.
    if (now > _lastAtTime) {
        _velocity = (event->position() - _lastAt) * 1000.0 / double((now - _lastAtTime).count());
        _lastAt = event->position();
        _lastAtTime = now;
    }
    if (_horizontalDrag && width() > 0) {
        // In a left-to-right layout a drag of a quarter width to the left gives moved = -0.25 and
        // so raises the position by 0.25.
        const double moved = delta.x() * _forward() / width();
        _setPosition(std::clamp(_pressPosition - moved, 0.0, double(std::max(0, _pageCount() - 1))));
        _renderVisible();
    }
    event->accept();
}

void PackPageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!_pressAt) {
        event->ignore();
        return;
    }
    _pressAt.reset();
    if (std::exchange(_tapOnly, false)) {
        const QRectF page = pageRect();
        if (!_verticalDrag && page.contains(event->position()))
            Q_EMIT tapped(_page, event->position() - page.topLeft(), page.size());
        _verticalDrag = false;
        event->accept();
        return;
    }
    if (_clock->elapsed() - _lastAtTime > kStillAfter)
        _velocity = {};
    // Let go at 1.2, a slow drag returns to 1; a leftward fling in a left-to-right layout goes on
    // to 2.
    double target = std::round(_position);
    if (_horizontalDrag) {
        // Positive: the pages move towards earlier ones.
        const double speed = _velocity.x() * _forward();
        if (speed >= kSwipeFlingSpeed)
            target = std::floor(_position);
        else if (speed <= -kSwipeFlingSpeed)
            target = std::ceil(_position);
        target = std::clamp(target, 0.0, double(std::max(0, _pageCount() - 1)));
    }
    // A swipe, or a touch that held a turn halfway, comes to rest on a whole page.
    if (target != _position) {
        _from = _position;
        _to = target;
        _startedAt = _clock->elapsed();
        _animating = true;
        _render(int(target) + 1);
        _ticker->start(kFrame);
    } else if (_horizontalDrag) {
        // The drag ended exactly on a page, so no turn follows that would settle it.
        _settle();
    }
    if (_verticalDrag)
        Q_EMIT verticalFling(_velocity.y());
    const QRectF page = pageRect();
    // _animating was set just above if the touch held a turn between pages; such a touch is no
    // tap.
    if (!_horizontalDrag && !_verticalDrag && !_animating && page.contains(event->position()))
        Q_EMIT tapped(_page, event->position() - page.topLeft(), page.size());
    _horizontalDrag = false;
    _verticalDrag = false;
    event->accept();
}

} // namespace quorvel
