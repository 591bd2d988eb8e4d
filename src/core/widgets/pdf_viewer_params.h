#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QWidget;

namespace quorvel {

class PdfDocument;
class PdfViewerController;

// Settings of a PdfDocumentView: sizes, colours, zoom limits and callbacks. Pages count from 1.
struct PdfViewerParams {
    // Space around and between pages, in pixels.
    int margin = 8;
    // Behind the pages; invalid: the theme's page background.
    QColor backgroundColor;
    // Zoom 1 fits the widest page to the view's width.
    double minZoom = 0.25;
    double maxZoom = 8.0;
    double initialZoom = 1.0;

    // Once the document is laid out and shown.
    std::function<void(PdfDocument& document, PdfViewerController& controller)> onViewerReady;
    // When the page at the middle of the view changes (nothing while there is no page).
    std::function<void(std::optional<int> page)> onPageChanged;
    // Paints over a page: its number, its rectangle in the view, and pixels per point.
    using PagePaint = std::function<void(QPainter& painter, int page, const QRectF& pageRect, double scale)>;
    QList<PagePaint> pagePaints;
    // Widgets laid over a page, which unlike paint can take clicks. Called with the page's number, its
    // size in points and its size on screen, it gives each widget with its rectangle relative to the
    // page's top-left corner; later widgets lie on top. The view owns the widgets, moves them with the
    // page and asks again when the page's size on screen changes or on refreshOverlays().
    using PageOverlay =
        std::function<QList<QPair<QRectF, QWidget*>>(int page, QSizeF pagePoints, QSizeF shown)>;
    PageOverlay pageOverlays;
};

} // namespace quorvel
