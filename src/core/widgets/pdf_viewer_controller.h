#pragma once

#include <QObject>
#include <QPointer>

namespace quorvel {

class PdfDocumentView;

// Drives a PdfDocumentView from outside: zoom one step, fit a page, go to a page. A view attaches itself
// to the controller it is given; the controller does nothing while no view is attached. Pages count
// from 1.
class PdfViewerController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isReady() const { return _view; }
    void zoomIn();
    void zoomOut();
    // Shows page `page` whole (height and width inside the view) and scrolls to it.
    void fitPage(int page);
    void goToPage(int page);
    double zoom() const;
    int currentPage() const;
    int pageCount() const;
    PdfDocumentView* view() const { return _view; }

private:
    friend class PdfDocumentView;
    void _attach(PdfDocumentView* view) { _view = view; }

    QPointer<PdfDocumentView> _view;
};

} // namespace quorvel
