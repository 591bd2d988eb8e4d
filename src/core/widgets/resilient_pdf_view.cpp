/*
 * Opens PDF bytes in a coroutine and switches a stack between spinner, error card and viewer.
 * _open starts an attempt and hands it a ticket; when the attempt ends it stores the document or
 * the failure, and _show picks the page from that state. Retry and new bytes go through _open
 * again, so attempts may overlap and only the latest may change the view.
 */
#include "core/widgets/resilient_pdf_view.h"

#include "core/l10n/l10n.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_open.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/file_type_icon.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/pdf_document_view.h"
#include "core/widgets/pdf_viewer_controller.h"
#include "core/widgets/progress_spinner.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kCardWidth = 300;
constexpr int kCardRadius = 16;
const QColor kCardColor(20, 24, 32, 215);

// The error card: a rounded, dark translucent card with a PDF icon, the message and "Retry".
class PdfOpenError : public QWidget {
public:
    PdfOpenError(std::function<void()> onRetry, QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"_PdfOpenError"_s);
        auto* outer = new QVBoxLayout(this);
        outer->addStretch(1);
        _card = new QWidget(this);
        _card->setFixedWidth(kCardWidth);
        auto* column = new QVBoxLayout(_card);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(14);
        column->addWidget(new FileTypeIcon(u"pdf"_s, 40, _card), 0, Qt::AlignHCenter);
        auto* text = new QLabel(L10n::t(u"We couldn’t open this document. Please retry."_s), _card);
        text->setObjectName(u"pdfOpenErrorText"_s);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(u"color: white; font-size: 14px;"_s);
        column->addWidget(text);
        QPushButton* retry = KitButton::filled(L10n::t(u"Retry"_s), _card, AppIcon::refresh);
        retry->setObjectName(u"pdfOpenRetry"_s);
        connect(retry, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] { onRetry(); });
        // At its own width: a push button stretched wider than its text draws its icon apart from the
        // text in right-to-left layouts.
        column->addWidget(retry, 0, Qt::AlignHCenter);
        outer->addWidget(_card, 0, Qt::AlignHCenter);
        outer->addStretch(1);
    }

protected:
    // The card widget only lays out its children; its rounded background is painted here, by the
    // parent, at the card's geometry.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(_card->geometry()), kCardRadius, kCardRadius);
        painter.fillPath(path, kCardColor);
    }

private:
    QWidget* _card;
};

} // namespace

ResilientPdfView::ResilientPdfView(QByteArray bytes, QString sourceName, PdfViewerController* controller,
                                   int initialPageNumber, PdfViewerParams params, QWidget* parent)
    : QWidget(parent)
    , _bytes(std::move(bytes))
    , _sourceName(std::move(sourceName))
    , _controller(controller)
    , _initialPageNumber(initialPageNumber)
    , _params(std::move(params))
{
    setObjectName(u"resilientPdfView"_s);
    _stack = new QStackedLayout(this);
    auto* spinnerPage = new QWidget(this);
    auto* spinnerColumn = new QVBoxLayout(spinnerPage);
    spinnerColumn->addWidget(new ProgressSpinner(ProgressSpinner::kDefaultSize, spinnerPage), 0,
                             Qt::AlignCenter);
    _spinner = spinnerPage;
    _spinner->setObjectName(u"pdfOpening"_s);
    _error = new PdfOpenError([this] { _open(); }, this);
    _stack->addWidget(_spinner);
    _stack->addWidget(_error);
    // _open calls _show at once, so the stack and both fixed pages must exist by now.
    _open();
}

// Running attempts share _alive. Clearing it makes them dispose of their document and leave this
// object alone.
ResilientPdfView::~ResilientPdfView()
{
    *_alive = false;
    if (_doc)
        _doc->dispose();
}

void ResilientPdfView::setBytes(QByteArray bytes)
{
    // This compares buffers, not content. _bytes keeps its own reference to the old buffer, so
    // that memory cannot be reused for a new array and pass for the same one.
    if (bytes.isSharedWith(_bytes) || (bytes.isNull() && _bytes.isNull()))
        return;
    _bytes = std::move(bytes);
    _open();
}

void ResilientPdfView::setParams(PdfViewerParams params)
{
    _params = std::move(params);
}

void ResilientPdfView::_open()
{
    _loading = true;
    _failed = false;
    _show();
    // With two quick calls the attempts hold tickets 1 and 2. If 1 ends after 2 began, 1 no longer
    // equals _openTicket, so its document is disposed of and no signal is sent.
    const int ticket = ++_openTicket;
    // The values go in as parameters because a coroutine keeps its parameters in its own frame,
    // while captures would go away with the temporary lambda.
    spawn([](ResilientPdfView* view, std::shared_ptr<bool> alive, QByteArray bytes, QString sourceName,
             int ticket) -> QCoro::Task<> {
        const QString head = pdfHead(bytes);
        co_await ensureHealthyPdfWorker();
        std::shared_ptr<PdfDocument> doc = co_await openPdfResilient(bytes, head, sourceName);
        // Gone meanwhile, or overtaken by a newer opening: nobody shows this document.
        if (!*alive || ticket != view->_openTicket) {
            if (doc)
                doc->dispose();
            co_return;
        }
        std::shared_ptr<PdfDocument> previous = view->_doc;
        // A failed attempt stores null here, so the error card takes the place of a document shown
        // earlier.
        view->_doc = doc;
        view->_loading = false;
        view->_failed = !doc;
        if (doc)
            ++view->_generation;
        view->_show();
        // The old viewer may still paint the old document in this frame.
        if (previous && previous != doc)
            QTimer::singleShot(0, [previous] { previous->dispose(); });
        // Sent last, so that listeners already find the new state and page.
        Q_EMIT view->opened(doc != nullptr);
    }(this, _alive, _bytes, _sourceName, ticket));
}

// Loading outranks failure, and failure outranks the viewer, so the fields must be up to date
// before each call.
void ResilientPdfView::_show()
{
    if (_loading) {
        _stack->setCurrentWidget(_spinner);
        return;
    }
    if (_failed || !_doc) {
        _stack->setCurrentWidget(_error);
        return;
    }
    const QString key = u"resilient-pdf-"_s + _sourceName + u"-"_s + QString::number(_generation);
    // Each successful opening raises the generation and so changes the key, for example from
    // "resilient-pdf-a.pdf-1" to "resilient-pdf-a.pdf-2". The same key means the viewer already
    // belongs to this document and is kept.
    if (_viewer && _viewer->objectName() == key) {
        _stack->setCurrentWidget(_viewer);
        return;
    }
    if (_viewer) {
        _stack->removeWidget(_viewer);
        _viewer->hide();
        _viewer->deleteLater();
    }
    _viewer = new PdfDocumentView(_doc, _controller, _params, _initialPageNumber, this);
    _viewer->setObjectName(key);
    // A document with a page that cannot be read safely is shown as one that cannot be opened.
    connect(_viewer, &PdfDocumentView::pageFailed, this, [this] {
        // Reports after the first change nothing. The flag holds until _open clears it.
        if (_failed)
            return;
        _failed = true;
        _show();
    });
    _stack->addWidget(_viewer);
    _stack->setCurrentWidget(_viewer);
}

} // namespace quorvel
