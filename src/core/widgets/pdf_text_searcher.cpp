/*
 * Finds a text in the document of the controller's view and shows the matches there. Typing
 * restarts a pause timer; when it fires, _run searches in a coroutine, and its result counts only
 * while its ticket is the newest. _show then reveals the current match and repaints the view,
 * which draws highlights through the function from matchPainter, so that function must be among
 * the view's page paints.
 */
#include "core/widgets/pdf_text_searcher.h"

#include "core/pdf/pdf_document.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/pdf_document_view.h"
#include "core/widgets/pdf_viewer_controller.h"

#include <QPainter>

#include <exception>

namespace quorvel {

namespace {

const QColor kMatch(255, 214, 0, 90);
const QColor kCurrentMatch(255, 140, 0, 150);

} // namespace

PdfTextSearcher::PdfTextSearcher(PdfViewerController* controller, Clock* clock, QObject* parent)
    : QObject(parent)
    , _controller(controller)
    , _pause((clock ? *clock : Clock::system()).createTimer(this))
{
    _pause->setSingleShot(true);
    // The text is read when the timer fires, so the last one typed is searched. The new ticket
    // outdates a search still waiting.
    connect(_pause, &ClockTimer::timeout, this, [this] { spawn(_run(_pending, ++_ticket)); });
}

PdfTextSearcher::~PdfTextSearcher()
{
    *_alive = false;
}

void PdfTextSearcher::startTextSearch(const QString& text)
{
    if (text.isEmpty()) {
        resetTextSearch();
        return;
    }
    _pending = text;
    _pause->start(kTypingPause);
}

void PdfTextSearcher::resetTextSearch()
{
    _pause->stop();
    // Outdates a waiting search. As that search then leaves without touching any state, _running
    // is cleared here.
    ++_ticket;
    _pending.clear();
    _query.clear();
    _matches.clear();
    _current = -1;
    _running = false;
    _show();
    Q_EMIT changed();
}

QCoro::Task<> PdfTextSearcher::_run(QString text, int ticket)
{
    // A copy in the coroutine's frame, since the member is gone if the searcher is destroyed
    // during the wait.
    const std::shared_ptr<bool> alive = _alive;
    PdfDocumentView* view = _controller ? _controller->view() : nullptr;
    if (!view)
        co_return;
    _running = true;
    Q_EMIT changed();
    // Held for the search: the view may go while the worker searches.
    const std::shared_ptr<PdfDocument> document = view->sharedDocument();
    QList<PdfSearchHit> found;
    try {
        found = co_await document->search(text);
    } catch (const std::exception&) {
        // A worker that failed finds nothing; the next search asks again.
    }
    // The flag comes first: _ticket may only be read while the searcher exists.
    if (!*alive || ticket != _ticket)
        co_return;
    _running = false;
    _query = text;
    _matches = found;
    _current = found.isEmpty() ? -1 : 0;
    _show();
    Q_EMIT changed();
}

void PdfTextSearcher::goToNextMatch()
{
    if (_matches.isEmpty())
        return;
    _current = (_current + 1) % int(_matches.size());
    _show();
    Q_EMIT changed();
}

void PdfTextSearcher::goToPreviousMatch()
{
    if (_matches.isEmpty())
        return;
    // Adding the size keeps the remainder from going negative: with 3 matches, index 0 gives (0 -
    // 1 + 3) % 3 = 2.
    _current = (_current - 1 + int(_matches.size())) % int(_matches.size());
    _show();
    Q_EMIT changed();
}

void PdfTextSearcher::_show()
{
    PdfDocumentView* view = _controller ? _controller->view() : nullptr;
    if (!view)
        return;
    if (_current >= 0) {
        const PdfSearchHit& hit = _matches.at(_current);
        QRectF box;
        // A match may have several rectangles; their union is revealed.
        for (const QRectF& rect : hit.rects)
            box = box.united(rect);
        view->reveal(hit.page + 1, box);
    }
    // Also needed without a current match, so that old highlights disappear.
    view->viewport()->update();
}

PdfViewerParams::PagePaint PdfTextSearcher::matchPainter() const
{
    return [self = QPointer<const PdfTextSearcher>(this)](QPainter& painter, int page, const QRectF& pageRect,
                                                          double scale) {
        if (self)
            self->_paint(painter, page, pageRect, scale);
    };
}

void PdfTextSearcher::_paint(QPainter& painter, int page, const QRectF& pageRect, double scale) const
{
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < _matches.size(); ++i) {
        const PdfSearchHit& hit = _matches.at(i);
        if (hit.page + 1 != page)
            continue;
        painter.setBrush(i == _current ? kCurrentMatch : kMatch);
        // Points to view pixels: with the page at (8, 8) and scale 1.5, a rectangle at (100, 50)
        // is drawn at (158, 83).
        for (const QRectF& rect : hit.rects)
            painter.drawRect(QRectF(pageRect.topLeft() + rect.topLeft() * scale, rect.size() * scale));
    }
}

} // namespace quorvel
