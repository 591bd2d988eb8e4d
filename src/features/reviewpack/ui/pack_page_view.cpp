#include "features/reviewpack/ui/pack_page_view.h"

#include "core/pdf/pdf_document.h"
#include "core/util/async.h"

#include <QPainter>

#include <algorithm>

namespace quorvel {

PackPageView::PackPageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("packPageView"));
}

PackPageView::~PackPageView()
{
    *_alive = false;
}

void PackPageView::setDocument(std::shared_ptr<PdfDocument> document, int page)
{
    _document = std::move(document);
    _page = page;
    _image = {};
    _imagePage = 0;
    _render();
    update();
}

void PackPageView::setPage(int page)
{
    if (page == _page)
        return;
    _page = page;
    _render();
    update();
}

QRectF PackPageView::pageRect() const
{
    if (!_document || _page < 1 || _page > _document->pageCount() || width() <= 0 || height() <= 0)
        return {};
    const QSizeF points = _document->pageSize(_page - 1);
    if (points.width() <= 0 || points.height() <= 0)
        return {};
    const double ratio = points.width() / points.height();
    const double areaRatio = double(width()) / height();
    QSizeF size = ratio > areaRatio ? QSizeF(width(), width() / ratio) : QSizeF(height() * ratio, height());
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void PackPageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _render();
}

void PackPageView::_render()
{
    const QRectF rect = pageRect();
    if (rect.isEmpty())
        return;
    const QSizeF points = _document->pageSize(_page - 1);
    const double dpr = devicePixelRatioF();
    const double scale = std::min(rect.width() * dpr / points.width(), kMaxDpi / 72.0);
    const QSize pixels(qMax(1, qRound(points.width() * scale)), qMax(1, qRound(points.height() * scale)));
    if (_imagePage == _page && _image.size() == pixels)
        return;
    const int ticket = ++_ticket;
    spawn([](PackPageView* view, std::shared_ptr<bool> alive, std::shared_ptr<PdfDocument> document, int page,
             QSize pixels, int ticket) -> QCoro::Task<> {
        QImage image;
        try {
            image = co_await document->render(page - 1, pixels);
        } catch (...) {
            // A disposed document or a failing worker: the page stays blank until the next layout.
            co_return;
        }
        if (!*alive || ticket != view->_ticket)
            co_return;
        view->_image = image;
        view->_imagePage = page;
        view->update();
        Q_EMIT view->rendered(page);
    }(this, _alive, _document, _page, pixels, ticket));
}

void PackPageView::paintEvent(QPaintEvent*)
{
    const QRectF rect = pageRect();
    if (rect.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (_imagePage == _page && !_image.isNull())
        painter.drawImage(rect, _image);
    else
        painter.fillRect(rect, Qt::white);
}

} // namespace quorvel
