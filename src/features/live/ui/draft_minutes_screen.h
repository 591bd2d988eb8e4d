#pragma once

#include "core/widgets/resilient_pdf_view.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedWidget;
class QToolButton;

namespace quorvel {

class KitIconButton;
class KitText;
class PageScaffold;
class PdfCopyActions;
class PdfViewerController;
class ProviderScope;

// The minutes the server drafts from an ended meeting's record, as a PDF in English or Arabic: shown
// page by page with zoom, the language switched from the app bar, and handed to another application on
// request.
class DraftMinutesScreen : public QWidget {
    Q_OBJECT
public:
    DraftMinutesScreen(ProviderScope& scope, QString meetingId, QString meetingTitle,
                       QWidget* parent = nullptr);

    const QString& meetingId() const { return _meetingId; }

    // What the body shows, the first that holds.
    enum class View { denied, error, loading, pdf };
    View view() const;
    QString errorText() const { return _error.value_or(QString()); }
    // "ar" or "en": the language of the minutes asked for.
    const QString& language() const { return _lang; }
    // "Page 2 / 5" once the viewer knows the document; empty before.
    QString pageIndicator() const;
    bool isOpening() const;

    QToolButton* languageButton() const { return _language; }
    KitIconButton* zoomInButton() const;
    KitIconButton* zoomOutButton() const;
    KitIconButton* openButton() const;
    QWidget* openSpinner() const;
    // The viewer of the received minutes; null before.
    ResilientPdfView* pdfView() const { return _pdfView; }

    // The language menu's choice: the same language changes nothing, another one loads again.
    void setLanguage(const QString& lang);
    // Hands the minutes to the desktop's application for PDFs (once at a time).
    void openExternally();
    // Retry.
    void reload();

    // What the viewer reports; a page change without a page number is ignored.
    void documentReady(int pageCount);
    void pageChanged(std::optional<int> page);

private:
    QCoro::Task<> _load();
    void _render();
    void _showPdf();
    QWidget* _loadingView(QWidget* parent);
    QWidget* _errorView(QWidget* parent);

    ProviderScope& _scope;
    QString _meetingId;
    QString _meetingTitle;
    QString _lang;
    std::optional<QByteArray> _bytes;
    std::optional<QString> _error;
    bool _denied = false;
    // Each load's number: an answer to an earlier one is dropped.
    int _ticket = 0;

    PageScaffold* _scaffold;
    QStackedWidget* _body;
    QWidget* _deniedPage;
    KitText* _errorText;
    QWidget* _errorPage;
    QWidget* _loadingPage;
    QWidget* _pdfPage;
    QToolButton* _language;
    PdfCopyActions* _actions;
    PdfViewerController* _controller;
    QPointer<ResilientPdfView> _pdfView;
};

} // namespace quorvel
