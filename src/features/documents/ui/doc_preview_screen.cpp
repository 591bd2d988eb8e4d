/*
 * Shows one document by fetching its bytes and building a single content widget from whatever
 * state is present. _load() fills either _bytes or _error, and _show() replaces the content with
 * the error, loading, picture, text or PDF view. _busy is shared by the two actions that hand a
 * file to another application, and _showBusy() brings the title bar and the download button in
 * line with it. The coroutines keep a QPointer to the page, because it can be closed while a
 * request is running.
 */
#include "features/documents/ui/doc_preview_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/pdf/pdf_document.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/open_file.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/pdf_viewer_controller.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/resilient_pdf_view.h"
#include "core/widgets/text_style.h"
#include "features/documents/documents_providers.h"
#include "features/documents/ui/doc_download.h"
#include "features/documents/ui/zoomable_image.h"

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringList>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The title bar's trailing slot: "Open in another app", or a spinner while busy.
QStackedWidget* actionSlot()
{
    auto* slot = new QStackedWidget;
    slot->setObjectName(u"previewActions"_s);
    return slot;
}

// Starts a column with a leading stretch; the caller adds its widgets and then a second stretch,
// and the two together keep the widgets vertically centred.
QWidget* column(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(Space::xxxl, Space::xxxl, Space::xxxl, Space::xxxl);
    layout->setSpacing(Space::lg);
    layout->addStretch(1);
    return holder;
}

KitText* mutedText(const QString& text, KitText::Style style, QWidget* parent)
{
    auto* label = new KitText(
        text, style, [] { return KitPalette::current().muted; }, parent);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

// The base is initialised before the members, so `name` is still intact for the title when it is
// moved into _name afterwards. The loading view is built before _load() starts, because that
// coroutine runs inside the constructor up to its first real wait.
DocPreviewScreen::DocPreviewScreen(ProviderScope& scope, QString fileId, QString name, QString ext,
                                   QWidget* parent)
    : PageScaffold(name, new QWidget, {actionSlot()}, parent)
    , _fileId(std::move(fileId))
    , _name(std::move(name))
    , _ext(std::move(ext))
    , _repository(scope.read(docCenterRepositoryProvider))
    , _controller(new PdfViewerController(this))
{
    setObjectName(u"docPreviewScreen"_s);
    _bodyLayout = new QVBoxLayout(body());
    _bodyLayout->setContentsMargins(0, 0, 0, 0);

    // The slot was created inside the base's argument list, where no member could hold it, so it
    // is found again by object name; renaming it in actionSlot() would leave this pointer null.
    _actions = findChild<QStackedWidget*>(u"previewActions"_s);
    _openButton = new KitIconButton;
    _openButton->setObjectName(u"openExternally"_s);
    _openButton->setIcon(AppIcon::icon(AppIcon::link, [] { return KitPalette::current().title; }));
    _openButton->setToolTip(L10n::t(u"Open in another app"_s));
    connect(_openButton, &QAbstractButton::clicked, this, [this] { spawn(_openExternally()); });
    // The order of insertion matters: the button becomes index 0 and the spinner index 1, which
    // _showBusy() relies on.
    _actions->addWidget(_openButton);
    auto* spinner = new ProgressSpinner(20);
    spinner->setObjectName(u"previewBusy"_s);
    _actions->addWidget(spinner);
    _actions->setFixedSize(Size::iconButton, Size::iconButton);

    _show();
    spawn(_load());
}

bool DocPreviewScreen::_isImage(const QString& ext)
{
    static const QStringList types{u"png"_s, u"jpg"_s, u"jpeg"_s, u"gif"_s};
    return types.contains(ext);
}

bool DocPreviewScreen::_isText(const QString& ext)
{
    return ext == "txt"_L1 || ext == "csv"_L1;
}

bool DocPreviewScreen::_isOffice(const QString& ext)
{
    static const QStringList types{u"doc"_s, u"docx"_s, u"xls"_s, u"xlsx"_s, u"ppt"_s, u"pptx"_s};
    return types.contains(ext);
}

// "Plan.PDF" with "pdf" stays as it is, because the name is lowered for the comparison.
// "Budget.xlsx" with "xlsx" becomes "Budget.xlsx.pdf", and a blank name with "png" becomes
// "document.png". An empty extension adds nothing.
QString DocPreviewScreen::_saveName(const QString& name, const QString& ext)
{
    QString base = name.trimmed();
    if (base.isEmpty())
        base = u"document"_s;
    const QString extension = _isOffice(ext) ? u"pdf"_s : ext;
    if (extension.isEmpty() || base.toLower().endsWith(u'.' + extension))
        return base;
    return base + u'.' + extension;
}

// One run sets either _bytes or _error and leaves the other untouched, so a caller that loads
// again must clear both first, as _retry() does.
QCoro::Task<> DocPreviewScreen::_load()
{
    const QPointer<DocPreviewScreen> self(this);
    const std::shared_ptr<DocCenterRepository> repository = _repository;
    const QString id = _fileId;
    std::optional<QByteArray> bytes;
    QString failure;
    bool unsupported = false;
    try {
        bytes = co_await repository->preview(id);
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
        // Rethrowing inside the handler lets the exception be sorted by type after its message has
        // been taken; the inner catch-all keeps other types from escaping.
        try {
            throw;
        } catch (const PreviewNotSupported&) {
            unsupported = true;
        } catch (...) {
        }
    }
    if (!self)
        co_return;
    if (bytes) {
        _bytes = std::move(bytes);
    } else {
        _error = failure;
        // The status decides, so "Download" does not hang on the server's wording; the words still
        // count for answers that carry them.
        _notPreviewable = unsupported || failure.toLower().contains("not supported"_L1);
    }
    _show();
}

void DocPreviewScreen::_retry()
{
    // _show() tests _error before _bytes, so a leftover error would hide the loading view and
    // later the loaded document too.
    _error.reset();
    _bytes.reset();
    _notPreviewable = false;
    _show();
    spawn(_load());
}

void DocPreviewScreen::_show()
{
    // Deletion is deferred because _retry() comes here from a click on a button inside this very
    // content, which must survive its own signal.
    if (_content)
        _content->deleteLater();
    // The old widgets live until the event loop deletes them, so the QPointers would still reach
    // them; clearing them keeps _showBusy() and _updatePill() off the discarded view.
    _downloadButton = nullptr;
    _pill = nullptr;
    _pageCount = 0;
    _page = 1;
    QWidget* next = nullptr;
    // The order of the tests decides: an error wins over bytes, and missing bytes mean the load is
    // still running. Whatever is neither picture nor text, office files included, is treated as
    // PDF data.
    if (_error)
        next = _errorView();
    else if (!_bytes)
        next = _loadingView();
    else if (_isImage(_ext)) {
        auto* image = new ZoomableImage(QImage::fromData(*_bytes));
        image->setAccessibleName(_name);
        next = image;
    } else if (_isText(_ext))
        next = _textView();
    else
        next = _pdfView();
    _content = next;
    _bodyLayout->addWidget(next);
    _showBusy();
}

void DocPreviewScreen::_showBusy()
{
    _actions->setVisible(_bytes.has_value());
    _actions->setCurrentIndex(_busy ? 1 : 0);
    if (_downloadButton)
        _downloadButton->setEnabled(!_busy);
}

QWidget* DocPreviewScreen::_loadingView()
{
    QWidget* view = column(nullptr);
    view->setObjectName(u"previewLoading"_s);
    auto* layout = static_cast<QVBoxLayout*>(view->layout());
    auto* spinner = new ProgressSpinner(ProgressSpinner::kDefaultSize, view);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    const bool office = _isOffice(_ext);
    auto* label = new KitText(
        office ? L10n::t(u"Converting to PDF…"_s) : L10n::t(u"Loading…"_s), TextStyle::body,
        [] { return KitPalette::current().title; }, view);
    label->setObjectName(u"loadingText"_s);
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(label);
    if (office) {
        KitText* hint =
            mutedText(L10n::t(u"Large files may take a moment the first time."_s), TextStyle::caption, view);
        hint->setObjectName(u"loadingHint"_s);
        layout->addWidget(hint);
    }
    layout->addStretch(1);
    return view;
}

// Needs _error to be set, which _show() checks before calling. A document that cannot be previewed
// gets "Download"; other failures get "Retry".
QWidget* DocPreviewScreen::_errorView()
{
    QWidget* view = column(nullptr);
    view->setObjectName(u"previewError"_s);
    auto* layout = static_cast<QVBoxLayout*>(view->layout());
    auto* icon = new AppIconView(
        _notPreviewable ? AppIcon::visibilityOff : AppIcon::warning, IconSize::statusSignLarge,
        [] { return KitPalette::current().muted; }, view);
    icon->setObjectName(u"errorIcon"_s);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    KitText* text = mutedText(*_error, TextStyle::body, view);
    text->setObjectName(u"errorText"_s);
    layout->addWidget(text);
    QPushButton* button = nullptr;
    if (_notPreviewable) {
        button = KitButton::filled(L10n::t(u"Download"_s), view, AppIcon::download);
        button->setObjectName(u"downloadOriginal"_s);
        connect(button, &QPushButton::clicked, this, [this] { spawn(_downloadOriginal()); });
        _downloadButton = button;
    } else {
        button = KitButton::filled(L10n::t(u"Retry"_s), view, AppIcon::refresh);
        button->setObjectName(u"retryPreview"_s);
        connect(button, &QPushButton::clicked, this, &DocPreviewScreen::_retry);
    }
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return view;
}

QWidget* DocPreviewScreen::_textView()
{
    auto* text = new QPlainTextEdit;
    text->setObjectName(u"previewText"_s);
    text->setReadOnly(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono(u"monospace"_s);
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFixedPitch(true);
    text->setFont(mono);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Malformed sequences become replacement characters rather than refusing the whole text.
    text->setPlainText(QString::fromUtf8(*_bytes));
    text->setAccessibleName(_name);
    return text;
}

// Puts the viewer and the page pill into the same grid cell, so that the pill floats over the
// bottom of the page. The pill is created second and therefore stacks above its sibling.
QWidget* DocPreviewScreen::_pdfView()
{
    auto* holder = new QWidget;
    holder->setObjectName(u"previewPdf"_s);
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    // The viewer's callbacks hold a QPointer instead of `this`, so a call arriving after the page
    // is gone returns without touching it.
    const QPointer<DocPreviewScreen> self(this);
    PdfViewerParams params;
    params.onViewerReady = [self](PdfDocument& document, PdfViewerController&) {
        if (!self)
            return;
        self->_pageCount = document.pageCount();
        self->_updatePill();
    };
    params.onPageChanged = [self](std::optional<int> page) {
        if (!self || !page)
            return;
        self->_page = *page;
        self->_updatePill();
    };
    auto* view = new ResilientPdfView(*_bytes, _fileId, _controller, 1, params, holder);
    grid->addWidget(view, 0, 0);
    auto* pill = new KitText(
        QString(), TextStyle::labelSemibold, [] { return QColor(Qt::white); }, holder);
    pill->setObjectName(u"pagePill"_s);
    pill->setAutoFillBackground(true);
    QPalette shade = pill->palette();
    shade.setColor(QPalette::Window, QColor(0, 0, 0, 150));
    pill->setPalette(shade);
    pill->setContentsMargins(Space::lg, Space::xs, Space::lg, Space::xs);
    // The document stays usable beneath it.
    pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    pill->hide();
    grid->addWidget(pill, 0, 0, Qt::AlignHCenter | Qt::AlignBottom);
    _pill = pill;
    return holder;
}

// Both callbacks end here, in whichever order they come: a page change before the count is known
// updates the text but leaves the pill hidden. Page 3 of 12 reads "3 / 12".
void DocPreviewScreen::_updatePill()
{
    if (!_pill)
        return;
    _pill->setText(L10n::f(u"{0} / {1}"_s, {_page, _pageCount}));
    _pill->setVisible(_pageCount > 0);
}

// Hands over the bytes already loaded, without a new request. A second click while _busy is set
// returns at once.
QCoro::Task<> DocPreviewScreen::_openExternally()
{
    if (!_bytes || _busy)
        co_return;
    const QPointer<DocPreviewScreen> self(this);
    const QString fileName = _saveName(_name, _ext);
    // A copy keeps the data alive if the page closes during the wait; QByteArray shares its
    // buffer, so the copy is cheap.
    const QByteArray bytes = *_bytes;
    _busy = true;
    _showBusy();
    std::optional<QString> failure;
    try {
        co_await saveAndOpen(fileName, bytes);
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
    }
    // A result after the page was closed is dropped without a message.
    if (!self)
        co_return;
    if (failure)
        rootScaffoldMessengerKey.showMessage(L10n::f(u"Could not open the file: {0}"_s, {*failure}));
    _busy = false;
    _showBusy();
}

// Works without _bytes, since the button that starts it stands on the error view. A cancelled
// transfer gets its own text instead of the general error wording.
QCoro::Task<> DocPreviewScreen::_downloadOriginal()
{
    if (_busy)
        co_return;
    const QPointer<DocPreviewScreen> self(this);
    const std::shared_ptr<DocCenterRepository> repository = _repository;
    const QString id = _fileId;
    const QString name = _name;
    const QString fileName = _saveName(_name, _ext);
    const QString noUrl;
    _busy = true;
    _showBusy();
    std::optional<QString> failure;
    try {
        co_await downloadAndOpen(repository, noUrl, id, name, fileName, this);
    } catch (...) {
        if (isCancelledTransfer(std::current_exception()))
            failure = L10n::t(u"Download cancelled"_s);
        else
            failure = userErrorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure)
        rootScaffoldMessengerKey.showMessage(*failure);
    _busy = false;
    _showBusy();
}

} // namespace quorvel
