#pragma once

#include "core/widgets/pdf_document_view.h"
#include "core/widgets/pdf_viewer_params.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <memory>

class QStackedLayout;

namespace quorvel {

class PdfDocument;
class PdfViewerController;

// Shows PDF bytes: a spinner while they open (through the health probe and the resilient opening), the
// engine's viewer on the opened document, or the error card with "Retry". The view owns the document it
// opened. Handed a new byte array it opens again; the same byte array again changes nothing.
class ResilientPdfView : public QWidget {
    Q_OBJECT
public:
    ResilientPdfView(QByteArray bytes, QString sourceName, PdfViewerController* controller = nullptr,
                     int initialPageNumber = 1, PdfViewerParams params = {}, QWidget* parent = nullptr);
    ~ResilientPdfView() override;

    // New parameters. Only another byte array than before (not merely equal content) opens again.
    void setBytes(QByteArray bytes);
    void setParams(PdfViewerParams params);

    bool isLoading() const { return _loading; }
    bool hasFailed() const { return _failed; }
    int generation() const { return _generation; }
    // The viewer while a document is shown ("resilient-pdf-" + source name + "-" + generation), else null.
    PdfDocumentView* viewer() const { return _viewer; }
    std::shared_ptr<PdfDocument> document() const { return _doc; }

    // Opens the bytes again (the error card's "Retry").
    void retry() { _open(); }

Q_SIGNALS:
    // An opening ended: with a document or with the error card.
    void opened(bool ok);

private:
    void _open();
    void _show();

    QByteArray _bytes;
    QString _sourceName;
    QPointer<PdfViewerController> _controller;
    int _initialPageNumber;
    PdfViewerParams _params;

    std::shared_ptr<PdfDocument> _doc;
    bool _loading = true;
    bool _failed = false;
    int _generation = 0;
    int _openTicket = 0;

    QStackedLayout* _stack;
    QWidget* _spinner;
    QWidget* _error;
    PdfDocumentView* _viewer = nullptr;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
