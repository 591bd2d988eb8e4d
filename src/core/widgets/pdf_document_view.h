#pragma once

#include "core/widgets/pdf_viewer_params.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QPointer>

#include <memory>

class QVariantAnimation;

namespace quorvel {

class PdfDocument;
class PdfViewerController;

// The engine's page viewer: the pages of an open document one under the other, zoomable. Pages near
// the viewport are rendered in the PDF worker (off the UI thread) and kept; a page drawn larger than a
// screen gets only its visible part rendered. The view is handed an open document and neither opens
// nor disposes it. Pages count from 1.
class PdfDocumentView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // One zoom step of the controller, and how long its animation runs.
    static constexpr double kZoomStep = 1.25;
    static constexpr int kZoomAnimationMs = 200;
    // Pages this far outside the viewport are rendered ahead and kept; farther ones are dropped.
    static constexpr int kPagesAhead = 1;
    static constexpr int kPagesKept = 3;
    // A page image larger than this many pixels is rendered as its visible tile only.
    static constexpr qint64 kWholePagePixels = 2'500'000;

    PdfDocumentView(std::shared_ptr<PdfDocument> document, PdfViewerController* controller,
                    PdfViewerParams params, int initialPage = 1, QWidget* parent = nullptr);
    ~PdfDocumentView() override;

    PdfDocument& document() const { return *_document; }
    const std::shared_ptr<PdfDocument>& sharedDocument() const { return _document; }
    double zoom() const { return _zoom; }
    void setZoom(double zoom, bool animated = false);
    int currentPage() const { return _currentPage; }
    int pageCount() const;
    void goToPage(int page);
    void fitPage(int page);
    // Scrolls so that `rect` (PDF points, top-left origin) of page `page` is in view, centred when it
    // was not.
    void reveal(int page, const QRectF& rect);
    // Where page `page` is drawn, in viewport coordinates.
    QRectF pageRect(int page) const;
    // The page image kept for `page`, or a null image while it is being rendered.
    QImage pageImage(int page) const;
    // Pixels per PDF point at the current zoom.
    double scale() const;
    // Builds every page's overlay widgets again (the page's boxes changed).
    void refreshOverlays();

Q_SIGNALS:
    // A page image arrived.
    void pageRendered(int page);
    // Reading the page brought the PDF worker down (a decompression bomb, a PDFium crash).
    void pageFailed(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct PageImage {
        QImage image;
        double scale = 0;
        QRect clip; // in page pixels at `scale`; empty: the whole page
        bool pending = false;
        int ticket = 0;
        bool unreadable = false;
    };

    void _layout();
    double _contentY(int index) const;
    QSizeF _pageSizePx(int index) const;
    void _updatePage();
    void _scheduleRenders();
    void _render(int index, double scale, QRect clip);
    QRect _visibleClip(int index, double scale) const;
    void _applyZoom(double zoom, QPointF anchor);
    // Builds the overlays of pages whose size on screen changed and moves all with their pages.
    void _placeOverlays();

    std::shared_ptr<PdfDocument> _document;
    QPointer<PdfViewerController> _controller;
    PdfViewerParams _params;
    double _zoom = 1;
    int _currentPage = 0;
    int _initialPage = 1;
    bool _ready = false;
    QList<double> _offsets; // top of each page in content pixels
    double _contentHeight = 0;
    double _contentWidth = 0;
    QHash<int, PageImage> _images;
    struct Overlay {
        QSizeF shown;
        QList<QPair<QRectF, QPointer<QWidget>>> items;
    };
    QHash<int, Overlay> _overlays;
    int _nextTicket = 1;
    QVariantAnimation* _zoomAnimation = nullptr;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
