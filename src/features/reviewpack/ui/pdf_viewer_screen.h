#pragma once

#include "core/widgets/page_scaffold.h"

#include <QByteArray>
#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;

namespace quorvel {

class LoadFailureView;
class PdfViewerController;
class ResilientPdfView;

// A plain page that shows one PDF read-only: the title in the app bar and the document. The caller
// gives the bytes through `loader`, so the page knows no endpoint. Pages count from 1.
class PdfViewerScreen : public PageScaffold {
    Q_OBJECT
public:
    PdfViewerScreen(QString title, std::function<QCoro::Task<QByteArray>()> loader, int initialPage = 1,
                    QWidget* parent = nullptr);
    ~PdfViewerScreen() override;

    const std::optional<QString>& error() const { return _error; }
    const std::optional<QByteArray>& bytes() const { return _bytes; }
    PdfViewerController* controller() const { return _controller; }
    // The PDF view once the bytes are there, else null.
    ResilientPdfView* pdfView() const { return _view; }

    // Runs the loader again ("Retry" after a failed load).
    void retry();

private:
    QCoro::Task<> _load();
    void _show();

    QString _title;
    std::function<QCoro::Task<QByteArray>()> _loader;
    int _initialPage;
    PdfViewerController* _controller;
    std::optional<QByteArray> _bytes;
    std::optional<QString> _error;

    QStackedWidget* _stack;
    QWidget* _spinner;
    LoadFailureView* _errorView;
    ResilientPdfView* _view = nullptr;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
