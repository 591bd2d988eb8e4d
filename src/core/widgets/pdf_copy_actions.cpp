/*
 * Holds the app bar controls for one copy of a PDF and the state behind them. Zoom presses go
 * straight to the viewer controller; opening in another app runs as a coroutine that saves and
 * opens the bytes. The setters and that coroutine change the state and then call _render(), which
 * derives the visibility of every control and emits changed().
 */
#include "core/widgets/pdf_copy_actions.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/util/async.h"
#include "core/util/open_file.h"
#include "core/widgets/app_bar_button.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/pdf_document_view.h"
#include "core/widgets/pdf_viewer_controller.h"
#include "core/widgets/progress_spinner.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kOpeningSpinnerSize = 20;

} // namespace

PdfCopyActions::PdfCopyActions(PdfViewerController* controller, QObject* parent) : QObject(parent)
{
    _zoomOut = appBarButton(u"zoomOut"_s, AppIcon::zoomOut, L10n::t(u"Zoom out"_s));
    connect(_zoomOut, &QToolButton::clicked, controller, &PdfViewerController::zoomOut);
    _zoomIn = appBarButton(u"zoomIn"_s, AppIcon::zoomIn, L10n::t(u"Zoom in"_s));
    connect(_zoomIn, &QToolButton::clicked, controller, &PdfViewerController::zoomIn);
    _open = appBarButton(u"openExternally"_s, AppIcon::link, L10n::t(u"Open in another app"_s));
    connect(_open, &QToolButton::clicked, this, &PdfCopyActions::openExternally);
    _openSpinner = new ProgressSpinner(kOpeningSpinnerSize);
    _openSpinner->setObjectName(u"openingSpinner"_s);
    _render();
}

QList<QWidget*> PdfCopyActions::widgets() const
{
    // The spinner sits next to the open button because at most one of the two is visible, so it
    // appears in the button's place.
    return {_zoomOut, _zoomIn, _openSpinner, _open};
}

void PdfCopyActions::setCopy(std::optional<QByteArray> bytes, QString fileName)
{
    _bytes = std::move(bytes);
    _fileName = std::move(fileName);
    // A new copy starts at page 1 with an unknown page count, which keeps the indicator empty
    // until documentReady() supplies the count.
    _page = 1;
    _pageCount = 0;
    _render();
}

void PdfCopyActions::documentReady(int pageCount)
{
    _pageCount = pageCount;
    _render();
}

void PdfCopyActions::pageChanged(std::optional<int> page)
{
    // Without a page the last known one stays in the indicator.
    if (!page)
        return;
    _page = *page;
    _render();
}

QString PdfCopyActions::pageIndicator() const
{
    return _pageCount > 0 ? L10n::f(u"Page {0} / {1}"_s, {_page, _pageCount}) : QString();
}

void PdfCopyActions::openExternally()
{
    // Refuses a press while there is nothing to open or an earlier opening is still running.
    if (!_bytes || _opening)
        return;
    spawn(_openExternally());
}

QCoro::Task<> PdfCopyActions::_openExternally()
{
    QPointer<PdfCopyActions> self(this);
    // Set before the first suspension, so that a second press is already refused while the file is
    // being saved.
    _opening = true;
    _render();
    // Local copies, because setCopy() may replace both members while the coroutine is suspended.
    // The byte array shares its data, so the copy is cheap.
    const QString name = _fileName;
    const QByteArray bytes = *_bytes;
    try {
        co_await saveAndOpen(name, bytes);
    } catch (...) {
        // Catching here lets a failure reach the code below too, so the spinner gives way to the
        // button again. The message does not go through this object, which may be gone by now.
        rootScaffoldMessengerKey.showMessage(userErrorMessage(std::current_exception()));
    }
    // The object may have been destroyed during the wait; past this point its members are touched,
    // so the coroutine must stop.
    if (!self)
        co_return;
    _opening = false;
    _render();
}

// The widgets are created without a parent, and showing a parentless widget would open it as a
// window. Place those from widgets() in a bar before setCopy() supplies bytes.
void PdfCopyActions::_render()
{
    const bool shown = _bytes.has_value();
    _zoomOut->setVisible(shown);
    _zoomIn->setVisible(shown);
    _open->setVisible(shown && !_opening);
    _openSpinner->setVisible(shown && _opening);
    emit changed();
}

} // namespace quorvel
