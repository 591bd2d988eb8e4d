#include "features/reviewpack/ui/review_pack_screen.h"

#include "core/diag/diag.h"
#include "core/errors/user_error_message.h"
#include "core/guide/guide_button.h"
#include "core/l10n/l10n.h"
#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client_exception.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_open.h"
#include "core/platform/error_hooks.h"
#include "core/state/async_value.h"
#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/util/int_notifier.h"
#include "core/util/open_file.h"
#include "core/widgets/access_denied_view.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/placeholder_page.h"
#include "core/widgets/progress_spinner.h"
#include "domain/resolution_settings.h"
#include "features/live/live_providers.h"
#include "features/reviewpack/review_pack_repository.h"
#include "features/reviewpack/reviewpack_providers.h"
#include "features/reviewpack/reviewpack_routes.h"
#include "features/reviewpack/ui/pack_agenda_drawer.h"
#include "features/reviewpack/ui/pack_annotation_toolbar.h"
#include "features/reviewpack/ui/pack_fullscreen_reader.h"
#include "features/reviewpack/ui/pack_page_input.h"
#include "features/reviewpack/ui/pack_page_view.h"
#include "features/reviewpack/ui/pack_thumbnail_grid.h"
#include "features/reviewpack/ui/sign_only_bar.h"
#include "router/screen_registry.h"
#include "session/settings_providers.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Hands a right click on the page (the desktop's long press) to the reader.
class PressAndHold : public QObject {
public:
    PressAndHold(std::function<void(QPointF)> onHold, QObject* parent)
        : QObject(parent)
        , _onHold(std::move(onHold))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ContextMenu) {
            _onHold(static_cast<QContextMenuEvent*>(event)->pos());
            return true;
        }
        return false;
    }

private:
    std::function<void(QPointF)> _onHold;
};

const QString kTag = u"pack"_s;
constexpr int kErrorWidth = 440;
constexpr int kEdgeButtonSize = 44;
constexpr int kPreviousInset = 10;
// Clears the viewer controls at the right edge.
constexpr int kNextInset = 64;
constexpr int kChipBottom = 10;
constexpr int kControlSize = 40;
constexpr int kControlsInset = 6;
constexpr int kControlsGap = 8;

// Moves a layer of the reader to `x`, `y` measured from its parent's start side: right to left, the
// layers at the right edge go to the left edge and the page arrows swap sides with their chevrons.
void moveFromStart(QWidget* layer, int x, int y)
{
    const QWidget* parent = layer->parentWidget();
    layer->move(
        QStyle::visualRect(parent->layoutDirection(), parent->rect(), QRect(QPoint(x, y), layer->size()))
            .topLeft());
}

QString flag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

// The error's text without a leading "Exception: ".
QString errorText(std::exception_ptr error)
{
    QString text = ErrorHooks::describe(error);
    if (text.startsWith(u"Exception: "_s))
        text = text.mid(11);
    return text.trimmed();
}

// The access denial inside a failure, directly or as the HTTP client's cause.
std::optional<AccessDeniedException> accessDenial(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AccessDeniedException& e) {
        return e;
    } catch (const HttpClientException& e) {
        if (e.cause()) {
            try {
                std::rethrow_exception(e.cause());
            } catch (const AccessDeniedException& inner) {
                return inner;
            } catch (...) {
            }
        }
    } catch (...) {
    }
    return std::nullopt;
}

// The answer's status of an HTTP client failure, 0 for any other error.
int failureStatus(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpClientException& e) {
        return e.status();
    } catch (...) {
    }
    return 0;
}

// A round dark button with a white glyph. Chevrons point the same way in both reading directions: pages
// turn the same way in an Arabic session.
class EdgeButton : public QAbstractButton {
public:
    EdgeButton(AppIcon::Glyph glyph, const QString& tooltip, QWidget* parent, int size = kEdgeButtonSize,
               int alpha = 102)
        : QAbstractButton(parent)
        , _glyph(glyph)
        , _alpha(alpha)
    {
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        // Reached with Tab and pressed with Space, as every button; a click leaves the keyboard with the
        // pages, where the arrows turn them.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, _alpha));
        painter.drawEllipse(rect());
        const double inset = (width() - 20) / 2.0;
        AppIcon::paint(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), _glyph, Qt::white,
                       isRightToLeft());
    }

private:
    AppIcon::Glyph _glyph;
    int _alpha;
};

// "Page {0} / {1}" on a rounded dark chip; while the reader may page, a pencil follows and a tap asks
// for a page.
class PageChip : public QWidget {
public:
    PageChip(KitText* text, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , _onTap(std::move(onTap))
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(6);
        text->setParent(this);
        row->addWidget(text);
        _pencil = new AppIconView(
            AppIcon::edit, 14, [] { return QColor(Qt::white); }, this);
        _pencil->setObjectName(u"packPageChipPencil"_s);
        row->addWidget(_pencil);
    }

    void setTappable(bool tappable)
    {
        _pencil->setVisible(tappable);
        setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && _pencil->isVisible() && rect().contains(event->pos()))
            _onTap();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 158));
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }

private:
    std::function<void()> _onTap;
    QWidget* _pencil;
};

// The row of the app bar's actions, filled by the screen.
QWidget* makeActionRow()
{
    auto* row = new QWidget;
    row->setObjectName(u"packActions"_s);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return row;
}

// "Agenda" in the app bar; enabled once a pack is open.
QToolButton* makeAgendaButton(QWidget* parent)
{
    auto* button = new KitIconButton(parent);
    button->setObjectName(u"packAgendaButton"_s);
    button->setIcon(AppIcon::icon(AppIcon::book, [] { return KitPalette::theme().topBarForeground; }));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(L10n::t(u"Agenda"_s));
    button->setEnabled(false);
    return button;
}

} // namespace

ReviewPackScreen::ReviewPackScreen(ProviderScope& scope, ReviewPackParams params, QWidget* parent)
    : PageScaffold(params.title, new QStackedWidget, {makeActionRow()}, parent)
    , _scope(scope)
    , _params(std::move(params))
    , _repository(scope.read(reviewPackRepositoryProvider))
    , _clock(_params.clock ? _params.clock : &Clock::system())
{
    setObjectName(u"reviewPackScreen"_s);
    _stack = static_cast<QStackedWidget*>(body());
    // In the live workspace the host frames the reader: no app bar, drawer or menu.
    if (_params.embedded)
        if (QWidget* bar = findChild<QWidget*>(u"appBar"_s))
            bar->hide();
    // Only the live workspace shares new annotations, unless the organisation keeps them private (its
    // defaults share them while the settings are not loaded yet).
    {
        const AsyncValue<ResolutionSettings> settings = scope.read(resolutionSettingsProvider);
        const ResolutionSettings* value = settings.valueOrNull();
        const QString mode = (value ? *value : ResolutionSettings()).defaultAnnotationMode;
        _shared = _params.embedded && mode.trimmed().toLower() != u"private"_s;
    }
    auto* actions = findChild<QWidget*>(u"packActions"_s);
    auto* guide = new GuideButton([this] { return _reviewGuide(); }, actions);
    guide->setObjectName(u"packGuide"_s);
    actions->layout()->addWidget(guide);
    _agendaButton = makeAgendaButton(actions);
    actions->layout()->addWidget(_agendaButton);
    connect(_agendaButton, &QToolButton::clicked, this, &ReviewPackScreen::openAgenda);
    _menuButton = new KitIconButton(actions);
    _menuButton->setObjectName(u"packMenu"_s);
    _menuButton->setIcon(
        AppIcon::icon(AppIcon::moreVert, [] { return KitPalette::theme().topBarForeground; }));
    _menuButton->setIconSize(QSize(22, 22));
    _menuButton->setToolTip(L10n::t(u"More"_s));
    connect(_menuButton, &QToolButton::clicked, this, &ReviewPackScreen::openMenu);
    actions->layout()->addWidget(_menuButton);
    // A tap on the title or the page line asks for a page.
    for (const QString& name : {u"appBarTitle"_s, u"appBarSubtitle"_s}) {
        if (QWidget* label = findChild<QWidget*>(name)) {
            label->installEventFilter(this);
            label->setCursor(Qt::PointingHandCursor);
        }
    }

    _loadingView = new QWidget(_stack);
    _loadingView->setObjectName(u"packLoading"_s);
    auto* loadingColumn = new QVBoxLayout(_loadingView);
    loadingColumn->addWidget(new ProgressSpinner(ProgressSpinner::kDefaultSize, _loadingView), 0,
                             Qt::AlignCenter);
    _stack->addWidget(_loadingView);

    _errorView = _buildError();
    _stack->addWidget(_errorView);

    _emptyView = new QWidget(_stack);
    _emptyView->setObjectName(u"packEmpty"_s);
    auto* emptyColumn = new QVBoxLayout(_emptyView);
    auto* emptyText = new KitText(
        L10n::t(u"Pack is empty."_s), {}, [] { return KitPalette::current().muted; }, _emptyView);
    emptyText->setAlignment(Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(1);
    _stack->addWidget(_emptyView);

    _reader = new QWidget(_stack);
    _reader->setObjectName(u"packReader"_s);
    // The pages: a document that takes the keyboard as the reader opens, reached with Tab too, where
    // arrows, Page Up and Page Down turn pages.
    _reader->setFocusPolicy(Qt::StrongFocus);
    KitAccessibility::setRole(_reader, QAccessible::Document);
    _reader->installEventFilter(this);
    auto* readerColumn = new QVBoxLayout(_reader);
    readerColumn->setContentsMargins(0, 0, 0, 0);
    _pageView = new PackPageView(_reader);
    _pageView->setClock(_clock);
    // The page takes whatever height the bars below leave.
    readerColumn->addWidget(_pageView, 1);
    _pageView->installEventFilter(this);
    _pageView->setDecorator(
        [this](QPainter& painter, int page, const QSizeF& size) { _paintPageOverlay(painter, page, size); });
    _pageInput = new PackPageInput(_pageView);
    connect(_pageInput, &PackPageInput::pointerDown, this, &ReviewPackScreen::_pointerDown);
    connect(_pageInput, &PackPageInput::pointerMoved, this, &ReviewPackScreen::_pointerMove);
    connect(_pageInput, &PackPageInput::pointerUp, this, &ReviewPackScreen::_pointerUp);
    connect(_pageInput, &PackPageInput::pointerCancelled, this, &ReviewPackScreen::_pointerCancel);
    connect(_pageInput, &PackPageInput::tapped, this,
            [this](int page, QPointF at, double W, double H) { spawn(_handleTap(page, at, W, H)); });
    connect(_pageView, &PackPageView::settled, this, [this] { _syncAnnotating(); });
    connect(_pageView, &PackPageView::tapped, this, &ReviewPackScreen::_onPageTap);
    _toolbar = new PackAnnotationToolbar(_guideKeys, _reader);
    _toolbar->hide();
    readerColumn->addWidget(_toolbar);
    connect(_toolbar, &PackAnnotationToolbar::toolChosen, this, &ReviewPackScreen::setTool);
    connect(_toolbar, &PackAnnotationToolbar::lockedToolChosen, this,
            [this] { _signing->showEsignDisabled(); });
    connect(_toolbar, &PackAnnotationToolbar::undoRequested, this, [this] { spawn(_undo()); });
    connect(_toolbar, &PackAnnotationToolbar::redoRequested, this, [this] { spawn(_redo()); });
    connect(_toolbar, &PackAnnotationToolbar::strokeWidthRequested, this,
            &ReviewPackScreen::_cycleStrokeWidth);
    connect(_toolbar, &PackAnnotationToolbar::colourRequested, this, [this] { spawn(_pickColour()); });
    connect(_toolbar, &PackAnnotationToolbar::sharingToggled, this, [this] { setShared(!_shared); });
    _buildEditing();
    _setupSigning(readerColumn);
    connect(_pageView, &PackPageView::pageChanged, this, [this](int page) { _onPageChanged(page - 1); });
    // A jump that came to rest elsewhere (interrupted, or on a shorter reloaded pack) leaves no target
    // that would swallow the next page change.
    connect(_pageView, &PackPageView::settled, this, [this] { _silentTarget.reset(); });
    connect(_pageView, &PackPageView::verticalFling, this, &ReviewPackScreen::_onVerticalFling);
    // A page that brings the PDF worker down makes the pack one that cannot be shown; "Retry" loads it
    // again.
    connect(_pageView, &PackPageView::pageFailed, this, [this] {
        if (_error)
            return;
        _error = u"Unable to open the document."_s;
        _show();
    });
    _busyRing = new ProgressSpinner(18, _reader);
    _busyRing->setObjectName(u"packBusy"_s);
    _busyRing->hide();
    _pageChipText =
        new KitText({}, {.pixelSize = 13, .weight = QFont::Medium}, [] { return QColor(Qt::white); });
    _pageChipText->setMaxLines(1);
    _pageChip = new PageChip(
        _pageChipText, [this] { spawn(_jumpToPage()); }, _reader);
    _pageChip->setObjectName(u"packPageChip"_s);
    auto* previous = new EdgeButton(AppIcon::chevronBack, L10n::t(u"Previous page"_s), _reader);
    previous->setObjectName(u"packPreviousPage"_s);
    connect(previous, &QAbstractButton::clicked, this, [this] { stepPage(-1); });
    _previous = previous;
    auto* next = new EdgeButton(AppIcon::chevronForward, L10n::t(u"Next page"_s), _reader);
    next->setObjectName(u"packNextPage"_s);
    connect(next, &QAbstractButton::clicked, this, [this] { stepPage(1); });
    _next = next;

    // The viewer controls: a column at the right edge, centred vertically.
    _controls = new QWidget(_reader);
    _controls->setObjectName(u"packControls"_s);
    auto* controlColumn = new QVBoxLayout(_controls);
    controlColumn->setContentsMargins(0, 0, 0, 0);
    controlColumn->setSpacing(kControlsGap);
    auto* search = new EdgeButton(AppIcon::search, L10n::t(u"Search"_s), _controls, kControlSize, 140);
    search->setObjectName(u"packSearchControl"_s);
    connect(search, &QAbstractButton::clicked, this, [this] { _openFullscreen(true); });
    _searchControl = search;
    auto* fullscreen =
        new EdgeButton(AppIcon::fullscreen, L10n::t(u"Full screen"_s), _controls, kControlSize, 140);
    fullscreen->setObjectName(u"packFullscreenControl"_s);
    connect(fullscreen, &QAbstractButton::clicked, this, [this] { runMenuCommand(u"fullscreen"_s); });
    auto* pages = new EdgeButton(AppIcon::gridView, L10n::t(u"Pages"_s), _controls, kControlSize, 140);
    pages->setObjectName(u"packPagesControl"_s);
    connect(pages, &QAbstractButton::clicked, this, &ReviewPackScreen::_openThumbnails);
    _pagesControl = pages;
    controlColumn->addWidget(search);
    controlColumn->addWidget(fullscreen);
    controlColumn->addWidget(pages);
    scope.watch(this, mobileFeatureProvider(u"pack.search"_s), [this](bool on) {
        _searchControl->setVisible(on);
        _controls->adjustSize();
        _show();
    });
    _stack->addWidget(_reader);
    // The Note and Action tools follow the organisation's switches.
    scope.watch(this, mobileFeatureProvider(u"live.stickyNotes"_s),
                [this](bool on) { _toolbar->setSwitch(u"note"_s, on); });
    scope.watch(this, mobileFeatureProvider(u"live.actionAnnotation"_s),
                [this](bool on) { _toolbar->setSwitch(u"action"_s, on); });

    _syncDebounce = _clock->createTimer(this);
    _syncDebounce->setSingleShot(true);
    connect(_syncDebounce, &ClockTimer::timeout, this, &ReviewPackScreen::_sendPage);
    if (_params.followPage)
        connect(_params.followPage, &IntNotifier::changed, this, &ReviewPackScreen::_onFollowChanged);
    if (_params.reFollowSignal)
        connect(_params.reFollowSignal, &IntNotifier::changed, this, &ReviewPackScreen::_reFollow);
    if (_params.goToPageSignal)
        connect(_params.goToPageSignal, &IntNotifier::changed, this, &ReviewPackScreen::_onGoToPage);
    if (_params.reloadAnnotationsSignal)
        connect(_params.reloadAnnotationsSignal, &IntNotifier::changed, this,
                [this] { spawn(_reloadAnnotations()); });
    if (_params.reloadPackSignal)
        connect(_params.reloadPackSignal, &IntNotifier::changed, this, [this] { spawn(_reloadPack()); });

    _show();
    // The host may keep the controller longer than the reader: once the reader is gone it answers false.
    if (_params.controller)
        _params.controller->hasPrivate = [alive = std::weak_ptr<bool>(_alive), this] {
            if (alive.expired())
                return false;
            return std::any_of(_annotations.cbegin(), _annotations.cend(),
                               [](const PackAnnotation& a) { return a.visibility == u"private"_s; });
        };
    spawn(_load());
}

ReviewPackScreen::~ReviewPackScreen()
{
    *_alive = false;
    _signing->stop();
    // Creations still waiting end without running.
    for (const Deferred<void>& turn : std::exchange(_waiting, {}))
        turn.resolve();
    if (std::shared_ptr<PdfDocument> doc = std::exchange(_doc, nullptr))
        doc->dispose();
}

QWidget* ReviewPackScreen::_buildError()
{
    auto* view = new QWidget(_stack);
    view->setObjectName(u"packError"_s);
    auto* outer = new QVBoxLayout(view);
    auto* column = new QWidget(view);
    column->setMaximumWidth(kErrorWidth);
    auto* items = new QVBoxLayout(column);
    items->setSpacing(12);
    items->setContentsMargins(0, 0, 0, 8);
    const auto muted = [] { return KitPalette::current().muted; };
    items->addWidget(new AppIconView(AppIcon::description, 48, muted, column), 0, Qt::AlignHCenter);
    auto* title = new KitText(
        L10n::t(u"Can’t open this document"_s), {.pixelSize = 18, .weight = QFont::DemiBold},
        [] { return KitPalette::current().title; }, column);
    title->setAlignment(Qt::AlignHCenter);
    title->setHeading(true);
    items->addWidget(title);
    _errorText = new KitText({}, {}, muted, column);
    _errorText->setObjectName(u"packErrorText"_s);
    _errorText->setAlignment(Qt::AlignHCenter);
    items->addWidget(_errorText);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* retry = KitButton::filled(L10n::t(u"Retry"_s), column, AppIcon::refresh);
    retry->setObjectName(u"packRetry"_s);
    connect(retry, &QPushButton::clicked, this, &ReviewPackScreen::reload);
    buttons->addWidget(retry);
    _openOriginal = KitButton::text(L10n::t(u"Open original"_s), column);
    _openOriginal->setObjectName(u"packOpenOriginal"_s);
    _openOriginal->setVisible(bool(_params.onOpenOriginal));
    connect(_openOriginal, &QPushButton::clicked, this, [this] {
        if (_params.onOpenOriginal)
            _params.onOpenOriginal();
    });
    buttons->addWidget(_openOriginal);
    buttons->addStretch(1);
    items->addLayout(buttons);
    outer->addStretch(1);
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    return view;
}

void ReviewPackScreen::reload()
{
    spawn(_load());
}

QCoro::Task<> ReviewPackScreen::_load()
{
    const std::shared_ptr<bool> alive = _alive;
    const ReviewPackParams p = _params;
    const std::shared_ptr<ReviewPackRepository> repo = _repository;
    const int ticket = ++_loadTicket;
    diag(kTag, u"load.start"_s,
         u"meeting=%1 session=%2 embedded=%3 preferFinal=%4 hasLoader=%5"_s.arg(
             p.meetingId, p.sessionDayId, flag(p.embedded), flag(p.preferFinal), flag(bool(p.loader))));
    _loading = true;
    _error.reset();
    _accessDenied = false;
    _accessDeniedMessage.reset();
    _show();

    // An ended meeting shows its final pack; when there is none the review pack follows silently.
    if (p.preferFinal && !p.embedded && !p.loader) {
        std::optional<QByteArray> finalPack;
        try {
            finalPack = co_await repo->finalPackPdf(p.meetingId);
        } catch (...) {
        }
        if (!*alive)
            co_return;
        if (finalPack) {
            co_await _apply(*finalPack, ReviewPackBundle{}, {}, ticket);
            co_return;
        }
    }

    std::exception_ptr failure;
    QByteArray bytes;
    ReviewPackBundle bundle;
    QList<PackAnnotation> annotations;
    bool fromCache = false;
    const bool liveDocument = p.embedded && !p.documentId.value_or(QString()).isEmpty();
    const bool meetingPack = !p.loader && !liveDocument;
    try {
        if (p.loader) {
            bytes = co_await p.loader();
            bundle.documentId = p.documentId.value_or(QString());
            std::exception_ptr annotationFailure;
            try {
                annotations =
                    co_await repo->getAnnotations(p.meetingId, bundle.documentId, false, p.reviewFeedback);
            } catch (...) {
                annotationFailure = std::current_exception();
            }
            if (annotationFailure)
                diag(u"anno"_s, u"load.failed"_s, errorText(annotationFailure));
        } else if (liveDocument) {
            // The live presented document; its agenda comes from the host and the cover-page guard.
            bundle.documentId = *p.documentId;
            std::shared_ptr<LiveRepository> live = _scope.read(liveRepositoryProvider);
            bytes = co_await live->downloadDocument(p.meetingId, bundle.documentId, p.sessionDayId);
            annotations =
                co_await repo->getAnnotations(p.meetingId, bundle.documentId, false, p.reviewFeedback);
        } else {
            bundle.documentId = co_await repo->_resolveDocumentArchiveId(p.meetingId, p.sessionDayId);
            const ReviewPackPdf pdf =
                co_await repo->reviewPackPdfWithSource(p.meetingId, bundle.documentId, p.sessionDayId);
            bytes = pdf.bytes;
            fromCache = pdf.fromCache;
            diag(kTag, u"pdf.ok"_s,
                 u"archive=%1 pdf=%2b cache=%3"_s
                     .arg(bundle.documentId.isEmpty() ? u"(none)"_s : bundle.documentId)
                     .arg(bytes.size())
                     .arg(flag(fromCache)));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Closed meanwhile, or overtaken by a load started later: this result is nobody's.
    if (!*alive || ticket != _loadTicket)
        co_return;
    if (failure) {
        _fail(failure);
        co_return;
    }
    const QString documentId = bundle.documentId;
    const bool applied = co_await _apply(std::move(bytes), std::move(bundle), std::move(annotations), ticket);
    // The meeting pack's agenda and annotations follow it; a live document's agenda comes from the host.
    if (applied && meetingPack)
        spawn(_loadAgendaAndAnnotations(documentId, fromCache, ticket));
}

void ReviewPackScreen::_fail(std::exception_ptr error)
{
    diag(kTag, u"load.FAIL"_s, errorText(error));
    if (const std::optional<AccessDeniedException> denied = accessDenial(error)) {
        _accessDenied = true;
        _accessDeniedMessage = denied->message();
        _error = u"Access denied"_s;
    } else {
        _error = _friendlyError(error);
    }
    _loading = false;
    _show();
}

QCoro::Task<bool> ReviewPackScreen::_apply(QByteArray bytes, ReviewPackBundle bundle,
                                           QList<PackAnnotation> annotations, int ticket)
{
    const std::shared_ptr<bool> alive = _alive;
    const QString head = pdfHead(bytes);
    co_await _ensureCacheDir();
    std::shared_ptr<PdfDocument> doc = co_await openPdfResilient(bytes, head);
    if (!*alive || ticket != _loadTicket) {
        if (doc)
            doc->dispose();
        co_return false;
    }
    _markers = buildPackMarkers(bundle.agenda.isEmpty() ? _params.agenda.value_or(QList<AgendaNavItem>())
                                                        : bundle.agenda);
    _bundle = std::move(bundle);
    _pdfBytes = bytes;
    _annotations = std::move(annotations);
    std::shared_ptr<PdfDocument> previous = std::exchange(_doc, doc);
    _pageCount = doc ? doc->pageCount() : 0;
    if (_pageCount > 0 && _pageCount < _page)
        _page = 1;
    // A jump heading for a page of the previous document never lands.
    _silentTarget.reset();
    // Shown in English in both languages: the engine's own failure, not a sentence of ours.
    _error = doc ? std::nullopt : std::optional<QString>(u"Unable to open the document."_s);
    _loading = false;
    _pageView->setDocument(doc, _page);
    _show();
    // The old page image may still be painted in this frame.
    if (previous && previous != doc)
        QTimer::singleShot(0, [previous] { previous->dispose(); });
    _reconcileToolWithPage();
    _links.clear();
    if (doc) {
        _afterDocLoaded();
        if (_linkHost().any())
            spawn(_loadLinks(doc));
        if (_params.embedded && !_params.loader)
            spawn(_ensureEmbeddedMarkers(true, std::exchange(_refreshMarkersOnApply, false)));
    }
    co_return true;
}

QCoro::Task<> ReviewPackScreen::_loadAgendaAndAnnotations(QString documentId, bool fromCache, int ticket)
{
    const std::shared_ptr<bool> alive = _alive;
    const ReviewPackParams p = _params;
    const std::shared_ptr<ReviewPackRepository> repo = _repository;
    QList<AgendaNavItem> agenda;
    std::exception_ptr failure;
    try {
        agenda = co_await repo->agendaNavigation(p.meetingId, p.sessionDayId, fromCache, !fromCache);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        diag(kTag, u"nav.skip"_s, errorText(failure));
    QList<PackAnnotation> annotations;
    if (!documentId.isEmpty()) {
        failure = nullptr;
        try {
            annotations = co_await repo->getAnnotations(p.meetingId, documentId, fromCache, p.reviewFeedback);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            diag(kTag, u"anno.skip"_s, errorText(failure));
    }
    if (!*alive || ticket != _loadTicket)
        co_return;
    if (!agenda.isEmpty()) {
        _bundle = ReviewPackBundle{.documentId = documentId, .agenda = agenda};
        _markers = buildPackMarkers(agenda);
    }
    _annotations = annotations;
    _reconcileToolWithPage();
    // The bar and the pages follow the agenda map and annotations that came after the pack.
    _show();
}

QString ReviewPackScreen::_friendlyError(std::exception_ptr error)
{
    reportSilently(error);
    const QString text = errorText(error);
    const bool technical = text.isEmpty() || text.contains(u"HttpClientException"_s) ||
                           text.startsWith(u"type '"_s) || text.startsWith(u"Bad state"_s) ||
                           text.contains(u"://"_s);
    if (isBusinessError(error) && !technical && text.size() < 400)
        return text;
    // Numbers are read from the answer's status only: an address on port 5000 is no server fault.
    const int status = failureStatus(error);
    const QString lower = ErrorHooks::describe(error).toLower();
    if (status == 500)
        return L10n::t(
            u"The server couldn’t open this document. If it’s an Office file it may have failed to "
            u"convert to PDF — try again, or open the original file."_s);
    if (status == 415 || lower.contains(u"not supported"_s))
        return L10n::t(u"This file can’t be displayed here. Open the original file instead."_s);
    if (status == 404)
        return L10n::t(u"This document is no longer available."_s);
    if (status == 403 || lower.contains(u"restricted"_s) || lower.contains(u"forbidden"_s))
        return L10n::t(u"You don’t have access to this document."_s);
    if (lower.contains(u"timeout"_s) || lower.contains(u"socket"_s) || lower.contains(u"connection"_s))
        return L10n::t(u"The document didn’t load. Check your connection and retry."_s);
    return L10n::t(u"We couldn’t open this document. Please retry."_s);
}

void ReviewPackScreen::openAgenda()
{
    if (!_bundle)
        return;
    delete _drawer;
    // Built when it opens, so an agenda that arrived after the pack is shown.
    _drawer = new PackAgendaDrawer(
        _bundle->agenda,
        [this, alive = std::weak_ptr<bool>(_alive)](int page) {
            if (!alive.expired())
                jumpTo(page);
        },
        this);
    _drawer->open();
}

void ReviewPackScreen::jumpTo(int page)
{
    _jumpTo(page, false);
}

void ReviewPackScreen::_jumpTo(int page, bool silent)
{
    if (page < 1 || page > _pageCount || page == _page)
        return;
    // Another jump replaces any target still pending, so a jump that never landed cannot swallow the
    // next page change.
    _silentTarget = silent ? std::optional<int>(page) : std::nullopt;
    _pageView->animateTo(page);
}

void ReviewPackScreen::_goToPage(int page)
{
    if (_pageCount > 0 && (page < 1 || page > _pageCount))
        return;
    _jumpTo(page, false);
}

void ReviewPackScreen::_onPageChanged(int index)
{
    const int page = index + 1;
    _page = page;
    _selectedId.reset();
    _dragBox.reset();
    _reconcileToolWithPage();
    _show();
    const bool following = !_params.isController && _params.followPage;
    if (!_params.isController && !following)
        return;
    if (_silentTarget) {
        if (page == *_silentTarget)
            _silentTarget.reset();
        return;
    }
    if (_params.isController) {
        _syncDebounce->start(kSyncDebounce);
        return;
    }
    if (_following) {
        _following = false;
        _show();
    }
}

void ReviewPackScreen::_sendPage()
{
    // The page shown now, not the one of the change that armed the timer.
    const int page = _page;
    const QString meetingId = _params.meetingId;
    const QString documentId = _bundle ? _bundle->documentId : QString();
    const QString sessionDayId = _params.sessionDayId;
    spawn([](std::shared_ptr<LiveRepository> live, QString meetingId, int page, QString documentId,
             QString sessionDayId) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            co_await live->syncPage(meetingId, page, documentId, sessionDayId);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            diag(u"live"_s, u"syncPage.FAIL"_s, u"page=%1 err=%2"_s.arg(page).arg(userErrorMessage(failure)));
        else
            diag(u"live"_s, u"syncPage.ok"_s, u"page=%1"_s.arg(page));
    }(_scope.read(liveRepositoryProvider), meetingId, page, documentId, sessionDayId));
}

bool ReviewPackScreen::_pageNavLocked() const
{
    return !_params.isController && _params.followPage;
}

void ReviewPackScreen::_onFollowChanged()
{
    if (_params.isController || !_following)
        return;
    _jumpTo(_params.followPage->value().value_or(0), true);
}

void ReviewPackScreen::_reFollow()
{
    if (_params.isController)
        return;
    _following = true;
    _show();
    if (_params.followPage)
        _jumpTo(_params.followPage->value().value_or(0), true);
}

void ReviewPackScreen::_onGoToPage()
{
    const int page = _params.goToPageSignal->value().value_or(0);
    // A following reader keeps to the presenter's page.
    if (page > 0 && !_pageNavLocked())
        _jumpTo(page, false);
}

void ReviewPackScreen::_afterDocLoaded()
{
    spawn(_signing->load());
    if (_params.isController || !_params.followPage)
        return;
    const int page = _params.followPage->value().value_or(0);
    if (page <= 1)
        return;
    // The page view shows the new document after this frame.
    QTimer::singleShot(0, this, [this, page] { _jumpTo(page, true); });
}

void ReviewPackScreen::stepPage(int delta)
{
    if (_pageNavLocked() || _pageCount <= 0)
        return;
    jumpTo(_page + delta);
}

bool ReviewPackScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType() &&
        (watched->objectName() == u"appBarTitle"_s || watched->objectName() == u"appBarSubtitle"_s) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (_pageCount >= 1)
            spawn(_jumpToPage());
        return true;
    }
    if (watched == _reader && event->type() == QEvent::Resize) {
        const QSize size = _reader->size();
        _placePageChip();
        const int middle = (size.height() - kEdgeButtonSize) / 2;
        moveFromStart(_previous, kPreviousInset, middle);
        moveFromStart(_next, size.width() - kNextInset - kEdgeButtonSize, middle);
        _controls->adjustSize();
        moveFromStart(_controls, size.width() - kControlsInset - _controls->width(),
                      (size.height() - _controls->height()) / 2);
        moveFromStart(_busyRing, size.width() - 8 - _busyRing->width(), 8);
    }
    // The bars under the page (annotation, signing) come and go: the chip stays on the page above them.
    if (watched == _pageView && _pageChip &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        _placePageChip();
    if (watched == _reader && event->type() == QEvent::Wheel) {
        _handlePackScroll(static_cast<QWheelEvent*>(event));
        return true;
    }
    // Keys that page are taken also while a follower's navigation is locked, when they do nothing.
    if (watched == _reader && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Right:
        case Qt::Key_Down:
        case Qt::Key_PageDown:
            stepPage(1);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_PageUp:
            stepPage(-1);
            return true;
        case Qt::Key_Home:
            if (!_pageNavLocked())
                jumpTo(1);
            return true;
        case Qt::Key_End:
            if (!_pageNavLocked() && _pageCount > 0)
                jumpTo(_pageCount);
            return true;
        default:
            break;
        }
    }
    return PageScaffold::eventFilter(watched, event);
}

void ReviewPackScreen::_show()
{
    const QString pageText = L10n::f(u"Page {0} / {1}"_s, {_page, _pageCount});
    setSubtitle(!_loading && !_error && _pageCount > 0 ? pageText : QString());
    _agendaButton->setEnabled(_bundle.has_value());
    _notesButton->setEnabled(_bundle.has_value());
    if (_loading) {
        _stack->setCurrentWidget(_loadingView);
        return;
    }
    if (_accessDenied) {
        if (!_deniedView) {
            _deniedView = new AccessDeniedView(_accessDeniedMessage, _stack);
            _deniedView->setObjectName(u"packAccessDenied"_s);
            _stack->addWidget(_deniedView);
        }
        _stack->setCurrentWidget(_deniedView);
        return;
    }
    if (_deniedView) {
        _stack->removeWidget(_deniedView);
        _deniedView->deleteLater();
    }
    if (_error) {
        _errorText->setText(*_error);
        _stack->setCurrentWidget(_errorView);
        return;
    }
    if (!_doc || _pageCount <= 0) {
        _stack->setCurrentWidget(_emptyView);
        return;
    }
    _pageChipText->setText(pageText);
    _reader->setAccessibleName(pageText);
    _pageChip->setVisible(_pageCount > 1);
    const bool locked = _pageNavLocked();
    _previous->setVisible(!locked && _pageCount > 1 && _page > 1);
    _next->setVisible(!locked && _pageCount > 1 && _page < _pageCount);
    _pagesControl->setVisible(!locked);
    static_cast<PageChip*>(_pageChip)->setTappable(!locked);
    _pageView->setSwipeEnabled(swipeAllowed());
    _busyRing->setVisible(_busy);
    moveFromStart(_busyRing, _reader->width() - 8 - _busyRing->width(), 8);
    _busyRing->raise();
    _placePageChip();
    _controls->adjustSize();
    moveFromStart(_controls, _reader->width() - kControlsInset - _controls->width(),
                  (_reader->height() - _controls->height()) / 2);
    _pageChip->raise();
    _controls->raise();
    _previous->raise();
    _next->raise();
    const bool arriving = _stack->currentWidget() != _reader;
    _stack->setCurrentWidget(_reader);
    if (arriving)
        _focusReader();
    _syncAnnotating();
}

void ReviewPackScreen::_placePageChip()
{
    _pageChip->adjustSize();
    const QRect page = _pageView->geometry();
    _pageChip->move(page.x() + (page.width() - _pageChip->width()) / 2,
                    page.bottom() + 1 - kChipBottom - _pageChip->height());
}

void ReviewPackScreen::_focusReader()
{
    if (_stack->currentWidget() != _reader)
        return;
    QWidget* focus = window()->focusWidget();
    if (focus && (focus == _reader || _reader->isAncestorOf(focus)) && focus->isVisible())
        return;
    _reader->setFocus(Qt::OtherFocusReason);
}

void ReviewPackScreen::showEvent(QShowEvent* event)
{
    PageScaffold::showEvent(event);
    // Opened over another page: the keys page at once, without a click on the page first.
    _focusReader();
}

QMenu* ReviewPackScreen::openMenu()
{
    delete _menu;
    _menu = new QMenu(this);
    _menu->setObjectName(u"packMenuList"_s);
    // Built as it opens, so each entry's condition is read now.
    const bool versions = !_params.loader && !_params.preferFinal && !_params.signOnly;
    const bool hasPrivate = std::any_of(_annotations.cbegin(), _annotations.cend(),
                                        [](const PackAnnotation& a) { return a.visibility == u"private"_s; });
    const QList<std::pair<QString, QString>> entries = {
        {u"Full screen"_s, u"fullscreen"_s},
        {u"Page thumbnails"_s, u"thumbs"_s},
        {u"Annotations list"_s, u"annotations"_s},
        {u"Delete my private annotations"_s, u"delete_private"_s},
        {u"Go to page…"_s, u"page"_s},
        {u"Document versions"_s, u"versions"_s},
        {u"Mark document as read"_s, u"mark_read"_s},
        {u"Download pack"_s, u"download"_s},
        {u"Reload"_s, u"refresh"_s},
    };
    for (const auto& [text, command] : entries) {
        if ((command == u"versions"_s || command == u"mark_read"_s) && !versions)
            continue;
        if ((command == u"annotations"_s || command == u"delete_private"_s) && _params.signOnly)
            continue;
        if (command == u"delete_private"_s && !hasPrivate)
            continue;
        QAction* entry = _menu->addAction(L10n::t(text));
        entry->setData(command);
        entry->setObjectName(u"packMenu_"_s + command);
    }
    connect(_menu, &QMenu::triggered, this,
            [this](QAction* action) { runMenuCommand(action->data().toString()); });
    _menu->popup(_menuButton->mapToGlobal(QPoint(_menuButton->width(), _menuButton->height())));
    return _menu;
}

void ReviewPackScreen::runMenuCommand(const QString& command)
{
    if (command == u"fullscreen"_s) {
        if (_params.onToggleFullscreen)
            _params.onToggleFullscreen();
        else
            _openFullscreen();
    } else if (command == u"thumbs"_s) {
        _openThumbnails();
    } else if (command == u"annotations"_s) {
        _openAnnotationsList();
    } else if (command == u"delete_private"_s) {
        spawn(_deleteMyPrivateAnnotations());
    } else if (command == u"mark_read"_s) {
        spawn(_markAsRead());
    } else if (command == u"page"_s) {
        spawn(_jumpToPage());
    } else if (command == u"versions"_s) {
        screenRegistry().push(this, _scope, DocumentVersionsRoute{_params.meetingId});
    } else if (command == u"download"_s) {
        spawn(_download());
    } else if (command == u"refresh"_s) {
        spawn(_load());
    }
}

QList<GuideStep> ReviewPackScreen::_reviewGuide() const
{
    return {
        {u"Annotation tools"_s,
         u"Mark up the pack with this toolbar — everything saves automatically and can be Shared with the "
         u"room "
         u"or kept Private."_s,
         _guideKeys.toolbar, AppIcon::gesture},
        {u"Highlight"_s,
         u"Highlight important text. Tap the colour dot on the right of the toolbar to change colour."_s,
         _guideKeys.highlight, AppIcon::highlight},
        {u"Draw"_s, u"Sketch freehand over the page; use the line tool for straight lines."_s,
         _guideKeys.draw, AppIcon::gesture},
        {u"Sticky notes"_s,
         u"Drop a yellow sticky note anywhere to leave a comment for yourself or the room."_s,
         _guideKeys.sticky, AppIcon::stickyNote},
        {u"Action items"_s,
         u"Capture an action item on the page — it also creates a tracked action with an owner and due date."_s,
         _guideKeys.action, AppIcon::checkCircle},
        {u"Sign"_s, u"Add your signature where required. Undo and redo are on the right of the toolbar."_s,
         _guideKeys.sign, AppIcon::signature},
    };
}

QCoro::Task<> ReviewPackScreen::_jumpToPage()
{
    const std::shared_ptr<bool> alive = _alive;
    PromptTextOptions options;
    options.hint = L10n::t(u"Page number"_s);
    options.initial = QString::number(_page);
    options.keyboardType = PromptKeyboard::number;
    options.okLabel = L10n::t(u"Go"_s);
    const QString title = L10n::f(u"Go to page (1–{0})"_s, {_pageCount});
    const std::optional<QString> answer = co_await promptText(this, title, options);
    if (!*alive || !answer)
        co_return;
    bool ok = false;
    const int page = answer->trimmed().toInt(&ok);
    if (ok && page >= 1 && page <= _pageCount)
        jumpTo(page);
}

QCoro::Task<> ReviewPackScreen::_download()
{
    if (_pdfBytes.isEmpty())
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    std::exception_ptr failure;
    try {
        co_await saveAndOpen(_params.title + u".pdf"_s, _pdfBytes);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && *alive)
        rootScaffoldMessengerKey.showMessage(L10n::f(u"Download failed: {0}"_s, {userErrorMessage(failure)}));
}

void ReviewPackScreen::_openThumbnails()
{
    if (!_doc || _pageCount <= 0)
        return;
    showPackThumbnails(
        this, _page, _doc,
        [this, alive = std::weak_ptr<bool>(_alive)](int page) {
            if (!alive.expired())
                jumpTo(page);
        },
        _pageCount);
}

PackFullscreenReader* ReviewPackScreen::fullscreenReader() const
{
    return _fullscreen;
}

void ReviewPackScreen::_openFullscreen(bool startSearch)
{
    PageNavigator* navigator = PageNavigator::of(this);
    if (_pdfBytes.isEmpty() || !navigator)
        return;
    _fullscreen = new PackFullscreenReader(_pdfBytes, _params.title, _page, startSearch);
    connect(_fullscreen, &PackFullscreenReader::finished, this, [this](int page) {
        // A following reader stays on the presenter's page.
        if (!_pageNavLocked())
            jumpTo(page);
    });
    navigator->push(_fullscreen);
}

} // namespace quorvel

namespace quorvel {

void ReviewPackScreen::setParams(ReviewPackParams params)
{
    const ReviewPackParams old = std::exchange(_params, std::move(params));
    _signing->setSettings(_signingSettings());
    if (!_params.embedded)
        return;
    // A new agenda from the host rebuilds the cover-page guard; an empty one keeps the markers built.
    // Only a list the host built anew counts: a copy of the list given before shares its data.
    const bool another =
        _params.agenda && (!old.agenda || _params.agenda->constData() != old.agenda->constData());
    if (another && !_params.agenda->isEmpty()) {
        if (std::optional<QList<PackPageMarker>> markers = buildPackMarkers(*_params.agenda)) {
            _markers = std::move(markers);
            _reconcileToolWithPage();
            _show();
            return;
        }
    }
    if (_params.canAnnotate && !old.canAnnotate && !_markers)
        spawn(_ensureEmbeddedMarkers());
}

QString ReviewPackScreen::pageViewKey() const
{
    return u"pack-pv-%1-%2"_s.arg(_reloadGeneration).arg(_pageCount);
}

bool ReviewPackScreen::_pageAnnotatable(int page) const
{
    return packPageAnnotatable(_markers, page, _params.signOnly);
}

void ReviewPackScreen::setTool(const QString& tool)
{
    _tool = tool;
    _selectedId.reset();
    _dragBox.reset();
    _pointerCancel();
    _show();
}

void ReviewPackScreen::_reconcileToolWithPage()
{
    if (_tool != u"select"_s && !_pageAnnotatable(_page))
        _tool = u"select"_s;
}

bool ReviewPackScreen::swipeAllowed() const
{
    if (_pageNavLocked() || _selectedId)
        return false;
    // A drawing tool on a page that takes annotations owns the drag.
    return _tool == u"select"_s || !_pageAnnotatable(_page);
}

void ReviewPackScreen::_handlePackScroll(QWheelEvent* event)
{
    if (_pageNavLocked() || _pageCount <= 1)
        return;
    // Downwards (towards the user) is forward. A wheel notch is 120 eighths of a degree, which we count
    // as 20 logical pixels, as a touchpad would move.
    const double amount =
        !event->pixelDelta().isNull() ? -event->pixelDelta().y() : -event->angleDelta().y() * 20.0 / 120.0;
    if (std::abs(amount) < 1)
        return;
    const qint64 now = _clock->now().toMSecsSinceEpoch();
    if (now - _lastWheelStep < kWheelStep.count())
        return;
    _lastWheelStep = now;
    stepPage(amount > 0 ? 1 : -1);
}

void ReviewPackScreen::_onVerticalFling(double speed)
{
    if (std::abs(speed) < kFlingSpeed || !swipeAllowed())
        return;
    // A downward flick goes back, an upward one forward; not silent, so a driving reader reports it.
    const int target = speed > 0 ? _page - 1 : _page + 1;
    if (target >= 1 && target <= _pageCount) {
        _silentTarget.reset();
        _pageView->animateTo(target);
    }
}

// --- signatures ------------------------------------------------------------------------------------------

PackSigningSettings ReviewPackScreen::_signingSettings() const
{
    return {.meetingId = _params.meetingId,
            .signOnly = _params.signOnly,
            .canPlace = _params.isController && !_params.loader,
            .hasLoader = bool(_params.loader),
            .focusPlaceholderId = _params.focusPlaceholderId};
}

void ReviewPackScreen::_setupSigning(QLayout* readerColumn)
{
    _signing = new PackSigning(_scope, *this, _signingSettings(), this, _reader);
    if (SignOnlyBar* bar = _signing->bar())
        readerColumn->addWidget(bar);
    connect(_signing, &PackSigning::placeholdersChanged, _pageView, qOverload<>(&QWidget::update));
    _scope.watch(this, mobileFeatureProvider(u"esign.enabled"_s),
                 [this](bool on) { _toolbar->setSwitch(u"signature"_s, on); });
    _scope.watch(this, mobileFeatureProvider(u"esign.assignPlaceholder"_s),
                 [this](bool on) { _toolbar->setSwitch(u"sigplaceholder"_s, on); });
    _pageView->installEventFilter(new PressAndHold(
        [this](QPointF at) {
            if (_tool != u"select"_s || !_doc)
                return;
            const QRectF page = _pageView->pageRect();
            if (!page.contains(at))
                return;
            if (const std::optional<SignaturePlaceholder> p =
                    _signing->placeholderAt(_page, at - page.topLeft(), page.size()))
                spawn(_signing->openMenu(*p));
        },
        this));
}

bool ReviewPackScreen::showsPages() const
{
    return _doc && _pageCount > 0 && !_error && !_loading;
}

QString ReviewPackScreen::openedDocumentId() const
{
    return _bundle ? _bundle->documentId : QString();
}

QCoro::Task<> ReviewPackScreen::_guard(std::function<QCoro::Task<>()> change)
{
    co_await _runChange(change, false);
}

void ReviewPackScreen::_toast(const QString& text)
{
    // The bottom-message host shows one message at a time: a new one replaces the one showing.
    rootScaffoldMessengerKey.showMessage(text);
}

void ReviewPackScreen::_snack(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        rootScaffoldMessengerKey.showMessage(trimmed);
}

QCoro::Task<> ReviewPackScreen::_reloadAnnotations()
{
    if (!_bundle)
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<ReviewPackRepository> repo = _repository;
    const QString meetingId = _params.meetingId;
    const QString documentId = _bundle->documentId;
    const bool reviewFeedback = _params.reviewFeedback;
    // A pack without a document id keeps the list of its first load.
    if (documentId.isEmpty())
        co_return;
    QList<PackAnnotation> annotations;
    std::exception_ptr failure;
    try {
        annotations = co_await repo->getAnnotations(meetingId, documentId, false, reviewFeedback);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportSilently(failure);
        co_return;
    }
    if (*alive) {
        _annotations = annotations;
        _pageView->update();
    }
}

QCoro::Task<> ReviewPackScreen::_reloadPack()
{
    if (!*_alive)
        co_return;
    _refreshMarkersOnApply = true;
    ++_reloadGeneration;
    co_await _load();
}

QCoro::Task<> ReviewPackScreen::_ensureEmbeddedMarkers(bool force, bool refresh)
{
    if (_markersLoading || (!force && _markers) || _params.loader)
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<ReviewPackRepository> repo = _repository;
    const QString meetingId = _params.meetingId;
    const QString sessionDayId = _params.sessionDayId;
    _markersLoading = true;
    QList<AgendaNavItem> agenda;
    std::exception_ptr failure;
    try {
        agenda = co_await repo->agendaNavigation(meetingId, sessionDayId, false, refresh);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive)
        co_return;
    _markersLoading = false;
    if (failure) {
        diag(u"anno"_s, u"coverGuard.fail"_s, errorText(failure));
        co_return;
    }
    std::optional<QList<PackPageMarker>> markers = buildPackMarkers(agenda);
    const qsizetype files = markers ? std::count_if(markers->cbegin(), markers->cend(),
                                                    [](const PackPageMarker& m) { return m.file; })
                                    : 0;
    diag(u"anno"_s, u"coverGuard.markers"_s,
         u"items=%1 pageMarkers=%2 filePages=%3"_s.arg(agenda.size())
             .arg(markers ? markers->size() : 0)
             .arg(files));
    if (markers) {
        _markers = std::move(markers);
        _reconcileToolWithPage();
        _show();
    }
}

} // namespace quorvel
