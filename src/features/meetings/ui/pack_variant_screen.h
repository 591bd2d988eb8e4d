#pragma once

#include "core/widgets/resilient_pdf_view.h"
#include "features/meetings/pack_variant.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class QStackedWidget;
class QToolButton;

namespace quorvel {

class KitText;
class LoadFailureView;
class PageScaffold;
class PdfCopyActions;
class PdfViewerController;
class ProviderScope;

// One exported variant of a meeting's pack: prepared by the server, shown page by page, and handed
// to another application on request.
class PackVariantScreen : public QWidget {
    Q_OBJECT
public:
    PackVariantScreen(ProviderScope& scope, QString meetingId, QString meetingTitle, PackVariant variant,
                      QWidget* parent = nullptr);

    enum class View { loading, error, pdf };
    View view() const;
    QString errorText() const { return _error.value_or(QString()); }
    // "Page 1 / 4" once the viewer knows the document; empty before.
    QString pageIndicator() const;
    QToolButton* zoomInButton() const;
    QToolButton* zoomOutButton() const;
    QToolButton* openButton() const;
    bool isOpening() const;
    // The viewer of the received copy; null before.
    ResilientPdfView* pdfView() const { return _pdfView; }

    // What the viewer reports; a page change without a page number is ignored.
    void documentReady(int pageCount);
    void pageChanged(std::optional<int> page);

    // Hands the exported copy to the desktop's application for PDFs (once at a time).
    void openExternally();
    void retry();

private:
    QCoro::Task<> _load();
    void _render();
    void _showPdf(const QByteArray& bytes);

    ProviderScope& _scope;
    QString _meetingId;
    QString _meetingTitle;
    PackVariant _variant;
    std::optional<QByteArray> _bytes;
    std::optional<QString> _error;

    KitText* _subtitle;
    QStackedWidget* _body;
    PdfCopyActions* _actions;
    LoadFailureView* _errorLabel;
    QWidget* _pdfArea;
    PdfViewerController* _controller;
    QPointer<ResilientPdfView> _pdfView;
};

// Opens `variant` of the meeting's pack as a new page on the navigator that holds `context`.
void openPackVariant(ProviderScope& scope, QWidget* context, const QString& meetingId,
                     const QString& meetingTitle, PackVariant variant);

} // namespace quorvel
