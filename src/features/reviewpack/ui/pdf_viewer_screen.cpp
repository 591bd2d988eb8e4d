/*
 * Loads one PDF through a coroutine the caller supplies and switches a stack between a spinner, an
 * error page and the document view. The constructor and retry call _show and then spawn _load,
 * which stores either _error or _bytes and calls _show again. _show picks the page from those two
 * fields, so they must be set before it runs. The shared _alive flag lets a load that ends after
 * the screen is destroyed stop before it touches a member.
 */
#include "features/reviewpack/ui/pdf_viewer_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/load_failure_view.h"
#include "core/widgets/pdf_document_view.h"
#include "core/widgets/pdf_viewer_controller.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/resilient_pdf_view.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

// The base class is built first and still needs the title, so it is given title itself; the move
// into _title comes after.
PdfViewerScreen::PdfViewerScreen(QString title, std::function<QCoro::Task<QByteArray>()> loader,
                                 int initialPage, QWidget* parent)
    : PageScaffold(title, new QStackedWidget, {}, parent)
    , _title(std::move(title))
    , _loader(std::move(loader))
    , _initialPage(initialPage)
    , _controller(new PdfViewerController(this))
{
    setObjectName(u"pdfViewerScreen"_s);
    _stack = static_cast<QStackedWidget*>(body());

    _spinner = LoadFailureView::spinnerPage(_stack);
    _spinner->setObjectName(u"pdfViewerLoading"_s);
    _stack->addWidget(_spinner);

    _errorView = new LoadFailureView(
        {.glyph = AppIcon::warning,
         .iconSize = IconSize::statusSign,
         .textStyle = {},
         .textColor = [] { return KitPalette::current().muted; }},
        {.view = u"pdfViewerError"_s, .text = u"pdfViewerErrorText"_s, .retry = u"pdfViewerRetry"_s}, _stack);
    connect(_errorView, &LoadFailureView::retryRequested, this, &PdfViewerScreen::retry);
    _stack->addWidget(_errorView);

    // Neither field is set yet, so this puts the spinner up before the loader starts.
    _show();
    spawn(_load());
}

PdfViewerScreen::~PdfViewerScreen()
{
    *_alive = false;
}

void PdfViewerScreen::retry()
{
    // _show tests the error first and then the bytes; if either stayed, the spinner would not
    // appear during the new load.
    _error.reset();
    _bytes.reset();
    _show();
    spawn(_load());
}

QCoro::Task<> PdfViewerScreen::_load()
{
    const std::shared_ptr<bool> alive = _alive;
    std::exception_ptr failure;
    QByteArray bytes;
    try {
        bytes = co_await _loader();
    } catch (...) {
        // Kept in the coroutine's frame, because _error may be written only after the alive check
        // below.
        failure = std::current_exception();
    }
    if (!*alive)
        co_return;
    if (failure) {
        _error = userErrorMessage(failure);
    } else {
        // A copy of our own: the loader's array may be changed by its owner later.
        _bytes = QByteArray(bytes.constData(), bytes.size());
    }
    _show();
}

void PdfViewerScreen::_show()
{
    if (_error) {
        _errorView->setText(*_error);
        _stack->setCurrentWidget(_errorView);
        return;
    }
    if (!_bytes) {
        _stack->setCurrentWidget(_spinner);
        return;
    }
    // The view is built on the first successful load and reused with new bytes after that, so the
    // stack holds one at most.
    if (_view) {
        _view->setBytes(*_bytes);
    } else {
        PdfViewerParams params;
        // The page asked for, when the document has it; any other number leaves the first page.
        params.onViewerReady = [initialPage = _initialPage](PdfDocument&, PdfViewerController& controller) {
            // With initialPage 7, a document of 5 pages stays where it is and one of 9 pages jumps
            // to page 7.
            if (initialPage > 1 && initialPage <= controller.pageCount())
                controller.goToPage(initialPage);
        };
        _view = new ResilientPdfView(*_bytes, _title, _controller, 1, params, _stack);
        _view->setObjectName(u"pdfViewerView"_s);
        _stack->addWidget(_view);
    }
    _stack->setCurrentWidget(_view);
}

} // namespace quorvel
