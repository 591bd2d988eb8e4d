/*
 * Lays the pages of a PDF out in one column, keeps images of those near the viewport and paints
 * them below borders, extra paint and overlay widgets. _layout turns the zoom into page offsets
 * and scroll ranges; painting, overlays and the choice of pages to render all read these, so a new
 * zoom has to go through _applyZoom. Scrolling, zooming and resizing end in _scheduleRenders,
 * which drops far images and requests missing ones. The answers arrive later in a coroutine that
 * checks a shared flag and a ticket before it stores anything. The controller's methods at the end
 * forward to the attached view.
 */
#include "core/widgets/pdf_document_view.h"

#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_failure.h"
#include "core/util/async.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/pdf_viewer_controller.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QColor kPageBorder(0, 0, 0, 40);

} // namespace

// No page is laid out here: the scale depends on the viewport's width, so that is left to the
// first resize or zoom. The controller may be null; otherwise this view takes the place of the one
// attached before.
PdfDocumentView::PdfDocumentView(std::shared_ptr<PdfDocument> document, PdfViewerController* controller,
                                 PdfViewerParams params, int initialPage, QWidget* parent)
    : QAbstractScrollArea(parent)
    , _document(std::move(document))
    , _controller(controller)
    , _params(std::move(params))
    , _initialPage(initialPage)
{
    setObjectName(u"pdfDocumentView"_s);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(_document->sourceName());
    _zoom = std::clamp(_params.initialZoom, _params.minZoom, _params.maxZoom);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
    if (_controller)
        _controller->_attach(this);
    _zoomAnimation = new QVariantAnimation(this);
    _zoomAnimation->setDuration(kZoomAnimationMs);
    _zoomAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step is a full relayout around the viewport's centre, so what is in the
    // middle stays there while the zoom runs.
    connect(_zoomAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _applyZoom(value.toDouble(), QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    });
}

// Renders still waiting for the worker hold a share of this flag and read it before they touch the
// view, so it has to outlive the view.
PdfDocumentView::~PdfDocumentView()
{
    *_alive = false;
}

int PdfDocumentView::pageCount() const
{
    return _document->pageCount();
}

// The widest page fills the viewport less both margins at zoom 1. With a 616 pixel viewport,
// margin 8 and a widest page of 300 points, that is 600 / 300 = 2 pixels per point. Both minimums
// of 1 keep the result positive and the division valid for an empty document or a tiny viewport.
double PdfDocumentView::scale() const
{
    double widest = 1;
    for (int i = 0; i < _document->pageCount(); ++i)
        widest = std::max(widest, _document->pageSize(i).width());
    const double available = std::max(1, viewport()->width() - 2 * _params.margin);
    return available / widest * _zoom;
}

QSizeF PdfDocumentView::_pageSizePx(int index) const
{
    return _document->pageSize(index) * scale();
}

// Page tops add up from the margin: two pages 100 pixels high with margin 8 start at 8 and 116,
// and the content is 224 high. Offsets and content size must be complete before the ranges are
// set, because a range that cuts off the current value makes the bar scroll, and scrollContentsBy
// reads them at once.
void PdfDocumentView::_layout()
{
    const double s = scale();
    _offsets.resize(_document->pageCount());
    double y = _params.margin;
    double widest = 0;
    for (int i = 0; i < _document->pageCount(); ++i) {
        _offsets[i] = y;
        const QSizeF size = _document->pageSize(i) * s;
        y += size.height() + _params.margin;
        widest = std::max(widest, size.width());
    }
    _contentHeight = y;
    _contentWidth = widest + 2 * _params.margin;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(_contentHeight)) - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(_contentWidth)) - viewport()->width()));
}

// Gives 0 for an index that has no offset, for instance before the first layout.
double PdfDocumentView::_contentY(int index) const
{
    return _offsets.value(index);
}

// Empty for a page out of range or not laid out yet. Pages are centred in the wider of content and
// viewport: a 400 pixel page in a width of 616 starts at x 108, less the horizontal scroll.
QRectF PdfDocumentView::pageRect(int page) const
{
    const int index = page - 1;
    if (index < 0 || index >= _offsets.size())
        return {};
    const QSizeF size = _pageSizePx(index);
    const double width = std::max(_contentWidth, double(viewport()->width()));
    const double x = (width - size.width()) / 2 - horizontalScrollBar()->value();
    return {QPointF(x, _offsets[index] - verticalScrollBar()->value()), size};
}

// While a page is being rendered again, this still returns its previous image.
QImage PdfDocumentView::pageImage(int page) const
{
    return _images.value(page - 1).image;
}

void PdfDocumentView::setZoom(double zoom, bool animated)
{
    zoom = std::clamp(zoom, _params.minZoom, _params.maxZoom);
    // A running animation would overwrite the zoom set here with its next step.
    _zoomAnimation->stop();
    if (!animated) {
        _applyZoom(zoom, QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
        return;
    }
    _zoomAnimation->setStartValue(_zoom);
    _zoomAnimation->setEndValue(zoom);
    _zoomAnimation->start();
}

void PdfDocumentView::_applyZoom(double zoom, QPointF anchor)
{
    if (_contentHeight <= 0) {
        // Nothing laid out yet: no position to keep.
        _zoom = zoom;
        _layout();
        _updatePage();
        _scheduleRenders();
        _placeOverlays();
        viewport()->update();
        return;
    }
    // The point under the anchor is remembered as a fraction of the content and put back under it
    // after the relayout. With content 1000 high, the bar at 200 and the anchor at 100, the
    // fraction is 0.3; if the content grows to 2000, the bar goes to 600 - 100 = 500. Margins do
    // not scale, so the match is close rather than exact.
    const double fy = (verticalScrollBar()->value() + anchor.y()) / _contentHeight;
    const double fx = (horizontalScrollBar()->value() + anchor.x()) / std::max(1.0, _contentWidth);
    _zoom = zoom;
    _layout();
    verticalScrollBar()->setValue(int(fy * _contentHeight - anchor.y()));
    horizontalScrollBar()->setValue(int(fx * _contentWidth - anchor.x()));
    _updatePage();
    _scheduleRenders();
    _placeOverlays();
    viewport()->update();
}

void PdfDocumentView::refreshOverlays()
{
    // A default QSizeF is invalid and equals no laid out page's size, so _placeOverlays rebuilds
    // each entry.
    for (Overlay& overlay : _overlays)
        overlay.shown = {};
    _placeOverlays();
}

void PdfDocumentView::_placeOverlays()
{
    if (!_params.pageOverlays)
        return;
    // Overlays are built for all pages, also those outside the viewport.
    for (int i = 0; i < _offsets.size(); ++i) {
        const QRectF page = pageRect(i + 1);
        Overlay& overlay = _overlays[i];
        if (overlay.shown != page.size()) {
            // The guarded pointer is null when a widget was destroyed elsewhere, and deleting null
            // does nothing.
            for (const auto& [rect, widget] : std::as_const(overlay.items))
                delete widget.data();
            overlay.items.clear();
            overlay.shown = page.size();
            for (const auto& [rect, widget] :
                 _params.pageOverlays(i + 1, _document->pageSize(i), page.size())) {
                // Setting a parent hides a widget, so show() has to follow it.
                widget->setParent(viewport());
                widget->show();
                overlay.items.append({rect, widget});
            }
        }
        for (const auto& [rect, widget] : std::as_const(overlay.items)) {
            if (!widget)
                continue;
            const QRectF at(page.topLeft() + rect.topLeft(), rect.size());
            widget->setGeometry(at.toRect());
            // Raising in list order is what puts later widgets on top.
            widget->raise();
        }
    }
}

// Pages out of range go to the nearest end. The margin above the page stays visible, so page 1
// gives scroll value 0. The page is updated explicitly because a bar whose value does not change
// triggers no scroll.
void PdfDocumentView::goToPage(int page)
{
    const int index = std::clamp(page, 1, std::max(1, pageCount())) - 1;
    verticalScrollBar()->setValue(int(_contentY(index)) - _params.margin);
    _updatePage();
}

void PdfDocumentView::fitPage(int page)
{
    const int index = std::clamp(page, 1, std::max(1, pageCount())) - 1;
    const QSizeF points = _document->pageSize(index);
    if (points.isEmpty())
        return;
    const double available = std::max(1, viewport()->width() - 2 * _params.margin);
    // Dividing the zoom out gives the pixels per point at zoom 1. With 600 by 400 pixels available
    // and a widest page of 600 by 800 points this is 1, the fit is min(1, 0.5), and the zoom
    // becomes 0.5.
    const double base = scale() / _zoom;
    const double fit = std::min(available / points.width(),
                                std::max(1, viewport()->height() - 2 * _params.margin) / points.height());
    _zoomAnimation->stop();
    _applyZoom(std::clamp(fit / base, _params.minZoom, _params.maxZoom), {});
    goToPage(index + 1);
}

// Each axis scrolls only if the target sticks out on it, so a hit that is off vertically does not
// shift the page sideways. With the bar at 100, a view 400 high and the target's centre at 700,
// the bar moves to 100 + 700 - 200 = 600.
void PdfDocumentView::reveal(int page, const QRectF& rect)
{
    const QRectF pageArea = pageRect(page);
    if (pageArea.isEmpty())
        return;
    const double s = scale();
    const QRectF target(pageArea.topLeft() + rect.topLeft() * s, rect.size() * s);
    const QRectF view = viewport()->rect();
    if (view.contains(target))
        return;
    if (target.top() < view.top() || target.bottom() > view.bottom())
        verticalScrollBar()->setValue(
            int(verticalScrollBar()->value() + target.center().y() - view.height() / 2.0));
    if (target.left() < view.left() || target.right() > view.right())
        horizontalScrollBar()->setValue(
            int(horizontalScrollBar()->value() + target.center().x() - view.width() / 2.0));
    _updatePage();
}

void PdfDocumentView::_updatePage()
{
    if (_offsets.isEmpty())
        return;
    const double middle = verticalScrollBar()->value() + viewport()->height() / 2.0;
    int index = 0;
    // A page takes over halfway through the gap above it: with tops 8 and 116 and margin 8, page 2
    // is current once the middle of the view reaches 112.
    while (index + 1 < _offsets.size() && _offsets[index + 1] - _params.margin / 2.0 <= middle)
        ++index;
    const int page = index + 1;
    if (page == _currentPage)
        return;
    _currentPage = page;
    // Until the view is ready, changes are only recorded; resizeEvent then reports the first page
    // itself.
    if (_ready && _params.onPageChanged)
        _params.onPageChanged(page);
}

QRect PdfDocumentView::_visibleClip(int index, double pixelScale) const
{
    // The part of the page within the viewport (and a quarter of it around), in page pixels.
    const QRectF rect = pageRect(index + 1);
    // Turns viewport pixels into image pixels, so a device pixel ratio of 2 doubles the clip.
    // toAlignedRect rounds outwards, so no edge pixel is lost.
    const double ratio = pixelScale / scale();
    const QRectF view = QRectF(viewport()->rect())
                            .adjusted(-viewport()->width() / 4.0, -viewport()->height() / 4.0,
                                      viewport()->width() / 4.0, viewport()->height() / 4.0);
    const QRectF visible = view.intersected(rect).translated(-rect.topLeft());
    return QRectF(visible.topLeft() * ratio, visible.size() * ratio).toAlignedRect();
}

void PdfDocumentView::_scheduleRenders()
{
    if (_offsets.isEmpty() || !isVisible())
        return;
    const double pixelScale = scale() * devicePixelRatioF();
    const double top = verticalScrollBar()->value();
    const double bottom = top + viewport()->height();
    int first = -1;
    int last = -1;
    for (int i = 0; i < _offsets.size(); ++i) {
        const double pageTop = _offsets[i];
        const double pageBottom = pageTop + _pageSizePx(i).height();
        if (pageBottom >= top && pageTop <= bottom) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return;
    // With indexes 5 and 6 visible, images 2 to 9 are kept and 4 to 7 are considered for
    // rendering. Dropping an entry also discards a render still under way for it, which will find
    // no entry to store into.
    for (auto it = _images.begin(); it != _images.end();) {
        if (it.key() < first - kPagesKept || it.key() > last + kPagesKept)
            it = _images.erase(it);
        else
            ++it;
    }
    for (int i = std::max(0, first - kPagesAhead);
         i <= std::min(int(_offsets.size()) - 1, last + kPagesAhead); ++i) {
        const QSizeF pixels = _document->pageSize(i) * pixelScale;
        // A page of 595 by 842 points at 2 pixels per point has about 2.0 million pixels and is
        // rendered whole; at 2.5 it has about 3.1 million and only a clip is rendered.
        const bool whole = pixels.width() * pixels.height() <= double(kWholePagePixels);
        const PageImage& have = _images[i];
        if (have.unreadable)
            continue;
        if (whole) {
            // The scale is recorded when a render is requested, so a page still pending at this
            // scale is skipped as well.
            if (have.scale == pixelScale && have.clip.isEmpty())
                continue;
            // Large pages get no render ahead: without a visible part there is no useful clip.
            _render(i, pixelScale, {});
        } else if (i >= first && i <= last) {
            const QRect clip = _visibleClip(i, pixelScale);
            if (clip.isEmpty() || (have.scale == pixelScale && have.clip.contains(clip)))
                continue;
            _render(i, pixelScale, clip);
        }
    }
}

void PdfDocumentView::_render(int index, double pixelScale, QRect clip)
{
    PageImage& entry = _images[index];
    if (entry.pending && entry.scale == pixelScale && entry.clip == clip)
        return;
    entry.pending = true;
    entry.scale = pixelScale;
    entry.clip = clip;
    // A newer request for the page replaces the ticket, so a late answer to an older one is
    // discarded.
    const int ticket = entry.ticket = _nextTicket++;
    const QSize pageSize = (_document->pageSize(index) * pixelScale).toSize().expandedTo(QSize(1, 1));
    // The coroutine takes its data as parameters, not captures, because captures live in the
    // lambda object, which may be gone when it resumes. The shared document stays alive until the
    // render ends.
    spawn([](PdfDocumentView* view, std::shared_ptr<bool> alive, std::shared_ptr<PdfDocument> document,
             int index, QSize pageSize, QRect clip, int ticket) -> QCoro::Task<> {
        QImage image;
        bool unreadable = false;
        try {
            image = co_await document->render(index, pageSize, clip);
        } catch (const PdfEngineException& e) {
            // A page that brought the worker down, or kept it busy until it was ended, would do so
            // again: it is not asked for again. Any other failure leaves the page blank until the view moves.
            unreadable = e.kind() == PdfFailureKind::Damaged || e.kind() == PdfFailureKind::TimedOut;
        } catch (const std::exception&) {
        }
        if (!*alive)
            co_return;
        // Looked up afresh, since the hash may have changed during the wait and a reference from
        // before could dangle.
        auto found = view->_images.find(index);
        if (found == view->_images.end())
            co_return;
        // The page is to blame whatever size was asked for, so an older request counts too.
        if (unreadable && !found->unreadable) {
            found->unreadable = true;
            found->pending = false;
            Q_EMIT view->pageFailed(index + 1);
            co_return;
        }
        if (found->ticket != ticket)
            co_return;
        found->pending = false;
        if (image.isNull()) {
            // Scale 0 keeps paintEvent from drawing this entry and makes the next _scheduleRenders
            // ask again.
            found->scale = 0;
            co_return;
        }
        found->image = image;
        view->viewport()->update();
        Q_EMIT view->pageRendered(index + 1);
    }(this, _alive, _document, index, pageSize, clip, ticket));
}

void PdfDocumentView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QColor background =
        _params.backgroundColor.isValid() ? _params.backgroundColor : KitPalette::theme().pageBackground;
    painter.fillRect(viewport()->rect(), background);
    const double s = scale();
    for (int i = 0; i < _offsets.size(); ++i) {
        const QRectF rect = pageRect(i + 1);
        if (rect.bottom() < 0 || rect.top() > viewport()->height())
            continue;
        // Pages without an image yet show as blank white sheets.
        painter.fillRect(rect, Qt::white);
        const PageImage found = _images.value(i);
        if (!found.image.isNull() && found.scale > 0) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // From image pixels to viewport pixels: on a screen with device pixel ratio 2 this is
            // 0.5, so a clip starting at 400 is drawn 200 from the page's edge.
            const double ratio = s / found.scale;
            const QRectF target = found.clip.isEmpty()
                                      ? rect
                                      : QRectF(rect.topLeft() + QPointF(found.clip.topLeft()) * ratio,
                                               QSizeF(found.clip.size()) * ratio);
            painter.drawImage(target, found.image);
        }
        painter.setPen(kPageBorder);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(-0.5, -0.5, 0.5, 0.5));
        for (const PdfViewerParams::PagePaint& paint : _params.pagePaints) {
            painter.save();
            paint(painter, i + 1, rect, s);
            painter.restore();
        }
    }
}

void PdfDocumentView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    _applyZoom(_zoom, {});
    if (!_ready && isVisible() && viewport()->width() > 0) {
        // Going to the page before _ready is set keeps _updatePage silent, so the first page is
        // reported once, by the call below.
        goToPage(_initialPage);
        _ready = true;
        if (_params.onPageChanged)
            _params.onPageChanged(_currentPage);
        if (_params.onViewerReady && _controller)
            _params.onViewerReady(*_document, *_controller);
    }
    _scheduleRenders();
}

void PdfDocumentView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // An earlier resize may have come while the view was hidden, when neither the ready step nor
    // rendering runs. It is repeated from the event loop, after showing is done; with the view as
    // context, the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        QResizeEvent resize(size(), size());
        resizeEvent(&resize);
    });
}

// Nothing is shifted by the distances given: positions come from the bars, and the whole viewport
// is repainted.
void PdfDocumentView::scrollContentsBy(int, int)
{
    _updatePage();
    _scheduleRenders();
    _placeOverlays();
    viewport()->update();
}

void PdfDocumentView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // A usual wheel notch is 120, and finer wheels give fractions. Two notches up from zoom 1
        // give 1.25 * 1.25 = 1.5625, around the pointer.
        const double steps = event->angleDelta().y() / 120.0;
        if (steps != 0) {
            _zoomAnimation->stop();
            _applyZoom(std::clamp(_zoom * std::pow(kZoomStep, steps), _params.minZoom, _params.maxZoom),
                       event->position());
        }
        // Accepted even without a vertical step, so a wheel turn with Ctrl held does not scroll.
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PdfDocumentView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_PageDown && !(event->modifiers() & Qt::ControlModifier)) {
        goToPage(_currentPage + 1);
    } else if (event->key() == Qt::Key_PageUp) {
        goToPage(_currentPage - 1);
    } else if (event->matches(QKeySequence::ZoomIn) || event->key() == Qt::Key_Plus) {
        setZoom(_zoom * kZoomStep, true);
    } else if (event->matches(QKeySequence::ZoomOut) || event->key() == Qt::Key_Minus) {
        setZoom(_zoom / kZoomStep, true);
    } else {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

// The controller's steps act on the attached view.

void PdfViewerController::zoomIn()
{
    // The guarded pointer becomes null when the view is destroyed, so a controller may outlive its
    // view.
    if (_view)
        _view->setZoom(_view->zoom() * PdfDocumentView::kZoomStep, true);
}

void PdfViewerController::zoomOut()
{
    if (_view)
        _view->setZoom(_view->zoom() / PdfDocumentView::kZoomStep, true);
}

void PdfViewerController::fitPage(int page)
{
    if (_view)
        _view->fitPage(page);
}

void PdfViewerController::goToPage(int page)
{
    if (_view)
        _view->goToPage(page);
}

double PdfViewerController::zoom() const
{
    return _view ? _view->zoom() : 1.0;
}

// 0 stands for no page, as real pages count from 1.
int PdfViewerController::currentPage() const
{
    return _view ? _view->currentPage() : 0;
}

int PdfViewerController::pageCount() const
{
    return _view ? _view->pageCount() : 0;
}

} // namespace quorvel
