/*
 * Builds the reader screen for one pack and wires together the parts that do the work: loading,
 * paging, annotating, selecting, signing, links and lists. The parts report through signals, and
 * most of those end in _show, which reads the current state afresh, picks one page of a stack
 * (loading, denied, error, empty or reader) and updates the layers over the page. _syncAnnotating
 * then brings the toolbar and the input layer in line. Construction order matters, because parts
 * are handed references to earlier ones and loading starts last. The destructor stops the parts
 * before the screen's own members go.
 */
#include "features/reviewpack/ui/review_pack_screen.h"

#include "core/errors/user_error_message.h"
#include "core/guide/guide_button.h"
#include "core/l10n/l10n.h"
#include "core/pdf/pdf_document.h"
#include "core/state/async_value.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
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
#include "core/widgets/text_style.h"
#include "domain/resolution_settings.h"
#include "features/live/live_providers.h"
#include "features/reviewpack/review_pack_repository.h"
#include "features/reviewpack/reviewpack_providers.h"
#include "features/reviewpack/reviewpack_routes.h"
#include "features/reviewpack/signature_layout.h"
#include "features/reviewpack/ui/pack_agenda_drawer.h"
#include "features/reviewpack/ui/pack_annotating.h"
#include "features/reviewpack/ui/pack_annotation_painting.h"
#include "features/reviewpack/ui/pack_annotation_toolbar.h"
#include "features/reviewpack/ui/pack_fullscreen_reader.h"
#include "features/reviewpack/ui/pack_links.h"
#include "features/reviewpack/ui/pack_loading.h"
#include "features/reviewpack/ui/pack_page_input.h"
#include "features/reviewpack/ui/pack_page_view.h"
#include "features/reviewpack/ui/pack_paging.h"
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
    // Sees the events of the widget it is installed on before that widget does. A context menu
    // event is consumed, so neither the widget nor its parents open a menu of their own;
    // everything else passes on. The position handed over is in the watched widget's coordinates.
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

constexpr int kErrorWidth = Size::messageColumn;
constexpr int kEdgeButtonSize = Size::iconButtonLarge;
constexpr int kPreviousInset = Space::mdPlus;
// Clears the viewer controls at the right edge.
constexpr int kNextInset = Space::hero;
constexpr int kChipBottom = Space::mdPlus;
constexpr int kControlSize = Size::iconButton;
constexpr int kControlsInset = Space::sm;
constexpr int kControlsGap = Space::md;
// The busy ring's inset from the reader's top corner.
constexpr int kBusyInset = Space::md;

// Moves a layer of the reader to `x`, `y` measured from its parent's start side: right to left, the
// layers at the right edge go to the left edge and the page arrows swap sides with their chevrons.
void moveFromStart(QWidget* layer, int x, int y)
{
    // QStyle::visualRect mirrors the rectangle inside the parent when the layout runs right to
    // left. With a parent 1000 wide, a layer 40 wide and x = 12, the left edge lands at 12 left to
    // right and at 1000 - 12 - 40 = 948 right to left. The layer's size is read here, so it has to
    // be settled before the call.
    const QWidget* parent = layer->parentWidget();
    layer->move(
        QStyle::visualRect(parent->layoutDirection(), parent->rect(), QRect(QPoint(x, y), layer->size()))
            .topLeft());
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
        // The button paints a glyph and has no text, so the tooltip doubles as the name a screen
        // reader speaks.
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
        // The alpha is out of 255: the default 102 gives a 40 percent black disc, and the 140 of
        // the viewer controls about 55 percent.
        painter.setBrush(QColor(0, 0, 0, _alpha));
        painter.drawEllipse(rect());
        // Centres a glyph 20 pixels wide whatever the button's size: a button of 40 gets an inset
        // of (40 - 20) / 2 = 10 on each side. A button smaller than 20 would get a negative inset
        // and a glyph larger than its disc.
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
        row->setContentsMargins(Space::lg, Space::sm, Space::lg, Space::sm);
        row->setSpacing(Space::sm);
        // The text arrives without a parent and is adopted here, so it is deleted with the chip.
        // The screen keeps its own pointer to it and changes the words through that.
        text->setParent(this);
        row->addWidget(text);
        _pencil = new AppIconView(
            AppIcon::edit, IconSize::tiny, [] { return QColor(Qt::white); }, this);
        _pencil->setObjectName(u"packPageChipPencil"_s);
        row->addWidget(_pencil);
    }

    void setTappable(bool tappable)
    {
        // The pencil's visibility is also the record of whether the chip may be tapped:
        // mouseReleaseEvent reads it back, so nothing else should hide or show the pencil.
        _pencil->setVisible(tappable);
        setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

protected:
    // QWidget ignores a press by default, which would pass it to the reader underneath. Accepting
    // it makes the chip the receiver of the matching release, where the tap is decided.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that slides off the chip before the release does not count as a tap.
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
        // Corner radii of half the height make the ends full half circles: a chip 28 high gets a
        // radius of 14, however long its text is.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }

private:
    std::function<void()> _onTap;
    QWidget* _pencil;
};

// The row of the app bar's actions, filled by the screen.
QWidget* makeActionRow()
{
    // Created without a parent, because it is handed to the PageScaffold constructor before the
    // screen's own body runs. The object name is how that body finds the row again to fill it.
    auto* row = new QWidget;
    row->setObjectName(u"packActions"_s);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::xs);
    return row;
}

// "Agenda" in the app bar; enabled once a pack is open.
QToolButton* makeAgendaButton(QWidget* parent)
{
    auto* button = new KitIconButton(parent);
    button->setObjectName(u"packAgendaButton"_s);
    button->setIcon(AppIcon::icon(AppIcon::book, [] { return KitPalette::theme().topBarForeground; }));
    button->setIconSize(QSize(IconSize::toolbar, IconSize::toolbar));
    button->setToolTip(L10n::t(u"Agenda"_s));
    // Starts disabled; _show enables it once the pack has a bundle, which is what openAgenda
    // needs.
    button->setEnabled(false);
    return button;
}

} // namespace

// The base class is initialised first, so params.title is read before params is moved into
// _params. The initialisers after that use _params, not the emptied argument. The stacked widget
// passed as the body is the one picked up again as _stack.
ReviewPackScreen::ReviewPackScreen(ProviderScope& scope, ReviewPackParams params, QWidget* parent)
    : PageScaffold(params.title, new QStackedWidget, {makeActionRow()}, parent)
    , _scope(scope)
    , _params(std::move(params))
    , _store(new PackAnnotationStore(
          scope,
          [this] {
              // Put together each time the store asks, so it follows later changes of _params and
              // a newly opened pack. The store is built before _pack exists, which is why
              // openedDocumentId checks that pointer.
              return PackAnnotationTarget{.meetingId = _params.meetingId,
                                          .documentId = openedDocumentId(),
                                          .reviewFeedback = _params.reviewFeedback};
          },
          this))
    , _clock(_params.clock ? _params.clock : &Clock::system())
{
    setObjectName(u"reviewPackScreen"_s);
    // Takes the store, so the store has to exist first. Its signals are connected here, but load
    // is not started until the end of the constructor, when everything _show and _onOpened touch
    // has been built.
    _pack = new PackLoading(scope, *_store, _params, this);
    connect(_pack, &PackLoading::changed, this, &ReviewPackScreen::_show);
    connect(_pack, &PackLoading::opened, this, &ReviewPackScreen::_onOpened);
    connect(_pack, &PackLoading::markersChanged, this, [this] {
        _reconcileToolWithPage();
        _show();
    });
    // The cast holds because the body is the QStackedWidget created in the initialiser list above.
    _stack = static_cast<QStackedWidget*>(body());
    // In the live workspace the host frames the reader: no app bar, drawer or menu.
    if (_params.embedded)
        if (QWidget* bar = findChild<QWidget*>(u"appBar"_s))
            bar->hide();
    // Only the live workspace shares new annotations, unless the organisation keeps them private (its
    // defaults share them while the settings are not loaded yet).
    bool shared = false;
    {
        // Without loaded settings a default ResolutionSettings supplies the mode. The comparison
        // ignores case and outer blanks, so " Private " counts as private. The result is the
        // starting value given to PackAnnotating; the toolbar's sharing toggle can change it
        // later.
        const AsyncValue<ResolutionSettings> settings = scope.read(resolutionSettingsProvider);
        const ResolutionSettings* value = settings.valueOrNull();
        const QString mode = (value ? *value : ResolutionSettings()).defaultAnnotationMode;
        shared = _params.embedded && mode.trimmed().toLower() != u"private"_s;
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
    _menuButton->setIconSize(QSize(IconSize::toolbar, IconSize::toolbar));
    _menuButton->setToolTip(L10n::t(u"More"_s));
    connect(_menuButton, &QToolButton::clicked, this, &ReviewPackScreen::openMenu);
    actions->layout()->addWidget(_menuButton);
    // A tap on the title or the page line asks for a page.
    for (const QString& name : {u"appBarTitle"_s, u"appBarSubtitle"_s}) {
        if (QWidget* label = findChild<QWidget*>(name)) {
            // The screen filters the labels' events itself: eventFilter recognises them by object
            // name and opens the page prompt on a left button release.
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
    // Resizes, wheel turns and key presses of the reader are handled in the screen's eventFilter,
    // which places the floating layers and turns the pages.
    _reader->installEventFilter(this);
    auto* readerColumn = new QVBoxLayout(_reader);
    readerColumn->setContentsMargins(0, 0, 0, 0);
    _pageView = new PackPageView(_reader);
    _pageView->setClock(_clock);
    // The page takes whatever height the bars below leave.
    readerColumn->addWidget(_pageView, 1);
    // The chip has to follow the page's geometry, so the screen watches the page view as well.
    // Layout events can arrive before the chip has been created, hence the check for _pageChip in
    // eventFilter.
    _pageView->installEventFilter(this);
    // Annotations, signature boxes and the stroke being drawn are painted over the page by
    // _paintPageOverlay. A change in any of them therefore needs just an update of the page view,
    // as many of the connections below do, and no new page image.
    _pageView->setDecorator(
        [this](QPainter& painter, int page, const QSizeF& size) { _paintPageOverlay(painter, page, size); });
    _pageInput = new PackPageInput(_pageView);
    // While a page turn is animating, _syncAnnotating keeps the input layer without a gesture.
    // This call when the view has come to rest switches it on again.
    connect(_pageView, &PackPageView::settled, this, [this] { _syncAnnotating(); });
    connect(_pageView, &PackPageView::tapped, this, &ReviewPackScreen::_onPageTap);
    _toolbar = new PackAnnotationToolbar(_guideKeys, _reader);
    _toolbar->hide();
    readerColumn->addWidget(_toolbar);
    _selection = new PackSelection(*_store, *this, _pageView, _reader, this);
    connect(_selection, &PackSelection::changed, this, &ReviewPackScreen::_show);
    // Follows a box being moved with the least work: the selection is placed anew and the page
    // repainted, without the full pass through _show.
    connect(_selection, &PackSelection::boxMoved, this, [this] {
        _selection->place(_paging->page(), !_params.preferFinal);
        _pageView->update();
    });
    _lists = new PackLists(_scope, *_store, *this, actions, this);
    connect(_lists, &PackLists::changed, this, &ReviewPackScreen::_show);
    {
        auto* row = static_cast<QBoxLayout*>(actions->layout());
        // The row holds guide, agenda and menu at positions 0, 1 and 2. Inserting at the menu's
        // index puts the notes button at 2 and moves the menu to 3, so the menu stays last.
        row->insertWidget(row->indexOf(_menuButton), _lists->notesButton());
    }
    if (_params.controller) {
        const std::weak_ptr<bool> alive = _alive;
        _params.controller->setParams = [alive, this](const ReviewPackParams& params) {
            if (!alive.expired())
                setParams(params);
        };
        _params.controller->openAnnotationsList = [alive, this] {
            if (!alive.expired())
                _lists->openAnnotationsList();
        };
        _params.controller->deleteMyPrivateAnnotations = [alive, this] {
            if (!alive.expired())
                spawn(_lists->deleteMyPrivateAnnotations());
        };
        _params.controller->markAsRead = [alive, this] {
            if (!alive.expired())
                spawn(_lists->markAsRead());
        };
    }
    // Has to come before PackAnnotating, which is given *_signing. It also runs after the toolbar
    // was added to the column, so a signing bar ends up below the toolbar.
    _setupSigning(readerColumn);
    _annotating = new PackAnnotating(
        _scope, *_store, *_signing, shared, [this] { return _signAllTargetPages(); }, this);
    connect(_annotating, &PackAnnotating::settingsChanged, this, &ReviewPackScreen::_syncAnnotating);
    connect(_annotating, &PackAnnotating::changed, this, &ReviewPackScreen::_show);
    // Repaints alone are enough while a stroke grows, since the decorator draws the unfinished
    // gesture through paintGesture.
    connect(_annotating, &PackAnnotating::gestureChanged, _pageView, qOverload<>(&QWidget::update));
    connect(_pageInput, &PackPageInput::pointerDown, _annotating, &PackAnnotating::pointerDown);
    connect(_pageInput, &PackPageInput::pointerMoved, _annotating, &PackAnnotating::pointerMove);
    connect(_pageInput, &PackPageInput::pointerUp, _annotating, &PackAnnotating::pointerUp);
    connect(_pageInput, &PackPageInput::pointerCancelled, _annotating, &PackAnnotating::pointerCancel);
    connect(
        _pageInput, &PackPageInput::tapped, _annotating,
        [this](int page, QPointF at, double W, double H) { spawn(_annotating->handleTap(page, at, W, H)); });
    connect(_toolbar, &PackAnnotationToolbar::toolChosen, this, &ReviewPackScreen::setTool);
    // Choosing a locked tool leaves the current tool as it is and shows the signing notice instead
    // of going through setTool.
    connect(_toolbar, &PackAnnotationToolbar::lockedToolChosen, this,
            [this] { _signing->showEsignDisabled(); });
    connect(_toolbar, &PackAnnotationToolbar::undoRequested, this, [this] { spawn(_annotating->undo()); });
    connect(_toolbar, &PackAnnotationToolbar::redoRequested, this, [this] { spawn(_annotating->redo()); });
    connect(_toolbar, &PackAnnotationToolbar::strokeWidthRequested, _annotating,
            &PackAnnotating::cycleStrokeWidth);
    connect(_toolbar, &PackAnnotationToolbar::colourRequested, this,
            [this] { spawn(_annotating->pickColour()); });
    connect(_toolbar, &PackAnnotationToolbar::sharingToggled, this,
            [this] { _annotating->setShared(!_annotating->isShared()); });
    _links = new PackLinks({.onQuorvelLink = _params.onQuorvelLink,
                            .onVoteLink = _params.onVoteLink,
                            .linksEnabled = _params.linksEnabled},
                           this);
    connect(_links, &PackLinks::linksChanged, _pageView, qOverload<>(&QWidget::update));
    connect(_links, &PackLinks::packChanged, this, [this] { spawn(_pack->reloadPack()); });
    connect(_links, &PackLinks::pageRequested, this, [this](int page) { _paging->followLink(page); });
    connect(_store, &PackAnnotationStore::changed, this, &ReviewPackScreen::_show);
    connect(_store, &PackAnnotationStore::listChanged, _pageView, qOverload<>(&QWidget::update));
    // The lambdas and slots connected earlier read _paging when they run, so they may be set up
    // before this line. Nothing may call _show before it, though, because _show asks _paging for
    // the page and the count.
    _paging = new PackPaging(
        _scope, _params, _pageView, _clock, [this] { return openedDocumentId(); }, this);
    connect(_paging, &PackPaging::pageShown, this, &ReviewPackScreen::_onPageShown);
    connect(_paging, &PackPaging::followingChanged, this, &ReviewPackScreen::_show);
    connect(_pageView, &PackPageView::verticalFling, this,
            [this](double speed) { _paging->fling(speed, swipeAllowed()); });
    // A page that brings the PDF worker down makes the pack one that cannot be shown; "Retry" loads it
    // again.
    connect(_pageView, &PackPageView::pageFailed, _pack, &PackLoading::failPage);
    // The ring, the chip, the arrows and the control column are children of the reader but not
    // part of its layout. They float over the page, so eventFilter and _show have to place them by
    // hand.
    _busyRing = new ProgressSpinner(IconSize::medium, _reader);
    _busyRing->setObjectName(u"packBusy"_s);
    _busyRing->hide();
    _pageChipText = new KitText({}, TextStyle::labelMedium, [] { return QColor(Qt::white); });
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
    // Registered after the control column, the chip and the arrows exist, because the callback
    // runs _show, which uses them all. Hiding the search button changes the column's height, so
    // the column is measured again first.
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

    if (_params.reloadAnnotationsSignal)
        connect(_params.reloadAnnotationsSignal, &IntNotifier::changed, this,
                [this] { spawn(_store->reload()); });
    if (_params.reloadPackSignal)
        connect(_params.reloadPackSignal, &IntNotifier::changed, this,
                [this] { spawn(_pack->reloadPack()); });

    // Gives the stack, the buttons and the subtitle a state that matches the pack before loading
    // starts.
    _show();
    // The host may keep the controller longer than the reader: once the reader is gone it answers false.
    if (_params.controller)
        _params.controller->hasPrivate = [alive = std::weak_ptr<bool>(_alive), this] {
            return !alive.expired() && _store->hasPrivate();
        };
    // Comes last: the outcome is delivered through the signals of PackLoading, and by now their
    // slots and all the widgets they change are in place. The constructor does not wait for it.
    spawn(_pack->load());
}

// The flag is cleared first: a coroutine that is still suspended holds a shared copy of it and
// gives up when it resumes. The parts are children of the screen, so Qt deletes them after this
// class's own members are gone. Stopping them here ends their work while the members they reach
// through callbacks still exist.
ReviewPackScreen::~ReviewPackScreen()
{
    *_alive = false;
    _signing->stop();
    _annotating->stop();
    _selection->stop();
    _lists->stop();
    _links->stop();
    // Creations still waiting end without running.
    _store->stop();
    _pack->stop();
}

// Builds the error view once; _show fills in the message each time the pack reports an error.
// "Retry" goes through reload, so it takes the same path as the first load.
QWidget* ReviewPackScreen::_buildError()
{
    auto* view = new QWidget(_stack);
    view->setObjectName(u"packError"_s);
    auto* outer = new QVBoxLayout(view);
    auto* column = new QWidget(view);
    column->setMaximumWidth(kErrorWidth);
    auto* items = new QVBoxLayout(column);
    items->setSpacing(Space::lg);
    items->setContentsMargins(0, 0, 0, Space::md);
    const auto muted = [] { return KitPalette::current().muted; };
    items->addWidget(new AppIconView(AppIcon::description, IconSize::statusSignLarge, muted, column), 0,
                     Qt::AlignHCenter);
    auto* title = new KitText(
        L10n::t(u"Can’t open this document"_s), TextStyle::titleSemibold,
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
    // Whether the button is shown is decided here, once. The click handler tests the callback
    // again, because setParams can replace _params afterwards.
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
    spawn(_pack->load());
}

// Receives a null document too, which gives a page count of 0 and so the empty view. The count is
// set first because setDocument and _show read the page from _paging. Links of the former document
// are cleared in either case, and new ones are looked up just when the host handles links at all.
void ReviewPackScreen::_onOpened(std::shared_ptr<PdfDocument> document)
{
    _paging->setPageCount(document ? document->pageCount() : 0);
    _pageView->setDocument(document, _paging->page());
    _show();
    _reconcileToolWithPage();
    _links->clear();
    if (document) {
        _afterDocLoaded();
        if (_links->host().any())
            spawn(_links->load(document));
    }
}

void ReviewPackScreen::openAgenda()
{
    // The agenda comes from the bundle, so before a pack is open the call does nothing.
    if (!_pack->bundle())
        return;
    delete _drawer;
    // Built when it opens, so an agenda that arrived after the pack is shown.
    _drawer = new PackAgendaDrawer(
        _pack->bundle()->agenda,
        [this, alive = std::weak_ptr<bool>(_alive)](int page) {
            if (!alive.expired())
                jumpTo(page);
        },
        this);
    _drawer->open();
}

void ReviewPackScreen::jumpTo(int page)
{
    _paging->jumpTo(page);
}

void ReviewPackScreen::_goToPage(int page)
{
    _paging->goToPage(page);
}

// A selection belongs to the page that was left, so it is dropped first. The tool is checked
// against the new page before _show, since _show derives the swipe setting, the toolbar and the
// input layer from the tool.
void ReviewPackScreen::_onPageShown()
{
    _selection->clear();
    _reconcileToolWithPage();
    _show();
}

void ReviewPackScreen::_afterDocLoaded()
{
    spawn(_signing->load());
    _paging->afterOpen();
}

void ReviewPackScreen::stepPage(int delta)
{
    _paging->stepPage(delta);
}

// One filter serves the two title labels, the reader and the page view. Returning true keeps an
// event from its widget, as for taps, wheel turns and paging keys. Resizes and moves are acted on
// and then passed along to PageScaffold, so normal handling goes on.
bool ReviewPackScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType() &&
        (watched->objectName() == u"appBarTitle"_s || watched->objectName() == u"appBarSubtitle"_s) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // With no pages there is nothing to ask for; the tap is still consumed.
        if (_paging->pageCount() >= 1)
            spawn(_jumpToPage());
        return true;
    }
    if (watched == _reader && event->type() == QEvent::Resize) {
        const QSize size = _reader->size();
        _placePageChip();
        // Centres the arrows vertically. With a reader 800 high and a button of 48 the top is (800
        // - 48) / 2 = 376. The next arrow is measured from the far side: a width of 1000 and an
        // inset of 72 would put it at 1000 - 72 - 48 = 880, before mirroring.
        const int middle = (size.height() - kEdgeButtonSize) / 2;
        moveFromStart(_previous, kPreviousInset, middle);
        moveFromStart(_next, size.width() - kNextInset - kEdgeButtonSize, middle);
        _controls->adjustSize();
        moveFromStart(_controls, size.width() - kControlsInset - _controls->width(),
                      (size.height() - _controls->height()) / 2);
        moveFromStart(_busyRing, size.width() - kBusyInset - _busyRing->width(), kBusyInset);
    }
    // The bars under the page (annotation, signing) come and go: the chip stays on the page above them.
    if (watched == _pageView && _pageChip &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        _placePageChip();
    // The wheel is left to PackPaging and consumed here, so it does not travel on to a scrolling
    // parent.
    if (watched == _reader && event->type() == QEvent::Wheel) {
        _paging->wheel(static_cast<QWheelEvent*>(event));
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
            // Home and End ask for the lock here before they jump, and the key counts as handled
            // either way.
            if (!_paging->navLocked())
                jumpTo(1);
            return true;
        case Qt::Key_End:
            // With no pages the last page would be 0, which is no valid target, so End does
            // nothing then.
            if (!_paging->navLocked() && _paging->pageCount() > 0)
                jumpTo(_paging->pageCount());
            return true;
        default:
            break;
        }
    }
    return PageScaffold::eventFilter(watched, event);
}

// The one place that turns the state of the parts into what is seen. The order of the tests
// decides which view wins: loading, access denied, error, empty, then the reader. It is called
// from many signals and may run several times for one change, so it has to give the same result
// when repeated and must not start any work on the pack.
void ReviewPackScreen::_show()
{
    const QString pageText = L10n::f(u"Page {0} / {1}"_s, {_paging->page(), _paging->pageCount()});
    // While loading, after an error or with no pages the page line is blank, so it cannot show a
    // count such as "Page 1 / 0".
    setSubtitle(!_pack->isLoading() && !_pack->error() && _paging->pageCount() > 0 ? pageText : QString());
    _agendaButton->setEnabled(_pack->bundle().has_value());
    _lists->notesButton()->setEnabled(_pack->bundle().has_value());
    if (_pack->isLoading()) {
        _stack->setCurrentWidget(_loadingView);
        return;
    }
    // Tested ahead of the general error, so a refusal gets its own view and not the one with
    // "Retry".
    if (_pack->isAccessDenied()) {
        if (!_deniedView) {
            _deniedView = new AccessDeniedView(_pack->accessDeniedMessage(), _stack);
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
    if (_pack->error()) {
        _errorText->setText(*_pack->error());
        _stack->setCurrentWidget(_errorView);
        return;
    }
    if (!_pack->document() || _paging->pageCount() <= 0) {
        _stack->setCurrentWidget(_emptyView);
        return;
    }
    _pageChipText->setText(pageText);
    _reader->setAccessibleName(pageText);
    _pageChip->setVisible(_paging->pageCount() > 1);
    const bool locked = _paging->navLocked();
    // Each arrow is hidden where it would lead nowhere. In a pack of 12 pages, page 1 shows just
    // the next arrow, page 12 just the previous one, and pages 2 to 11 show both. A locked
    // follower sees neither.
    _previous->setVisible(!locked && _paging->pageCount() > 1 && _paging->page() > 1);
    _next->setVisible(!locked && _paging->pageCount() > 1 && _paging->page() < _paging->pageCount());
    _pagesControl->setVisible(!locked);
    static_cast<PageChip*>(_pageChip)->setTappable(!locked);
    _pageView->setSwipeEnabled(swipeAllowed());
    _busyRing->setVisible(_store->isBusy());
    moveFromStart(_busyRing, _reader->width() - kBusyInset - _busyRing->width(), kBusyInset);
    _busyRing->raise();
    _placePageChip();
    // The pages control may just have been shown or hidden, so the column takes its new height
    // before it is centred.
    _controls->adjustSize();
    moveFromStart(_controls, _reader->width() - kControlsInset - _controls->width(),
                  (_reader->height() - _controls->height()) / 2);
    // Raising the layers keeps them above the page and its input layer, so that they are visible
    // and receive the clicks.
    _pageChip->raise();
    _controls->raise();
    _previous->raise();
    _next->raise();
    // Has to be read before the stack switches. The keyboard focus is taken only on the change to
    // the reader; a refresh while it is already shown leaves the focus where the user put it.
    const bool arriving = _stack->currentWidget() != _reader;
    _stack->setCurrentWidget(_reader);
    if (arriving)
        _focusReader();
    // Runs last, when the reader is the current view. If the toolbar appears or goes, the page
    // view is resized and eventFilter moves the chip again.
    _syncAnnotating();
}

void ReviewPackScreen::_placePageChip()
{
    // The width depends on the text and the pencil, so the chip is measured before it is centred.
    _pageChip->adjustSize();
    const QRect page = _pageView->geometry();
    // QRect::bottom is one less than y plus height, hence the + 1. For a page view at 0, 0 of 1000
    // by 700, a chip of 120 by 28 and a gap of 16, the chip lands at x = (1000 - 120) / 2 = 440
    // and y = 700 - 16 - 28 = 656.
    _pageChip->move(page.x() + (page.width() - _pageChip->width()) / 2,
                    page.bottom() + 1 - kChipBottom - _pageChip->height());
}

// Called when the reader becomes the current view and when the screen is shown, since either may
// come first. Without it the paging keys would go to whatever had the focus before.
void ReviewPackScreen::_focusReader()
{
    if (_stack->currentWidget() != _reader)
        return;
    QWidget* focus = window()->focusWidget();
    // A visible widget inside the reader keeps the focus, for example a button reached with Tab.
    // If the focused one is hidden, the reader takes over.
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
    const bool hasPrivate = _store->hasPrivate();
    // Each pair is the text, which is translated as the entry is added, and the command, which
    // stays the same in every language. The command travels as the action's data and ends up in
    // runMenuCommand.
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
        // The conditions are applied entry by entry. A sign-only pack, for example, loses the
        // versions, the read mark, the annotations list and the deletion, and keeps full screen,
        // thumbnails, go to page, download and reload.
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
    // popup returns at once, unlike exec, so the caller gets the menu while it is open. The chosen
    // entry arrives later through the triggered signal.
    _menu->popup(_menuButton->mapToGlobal(QPoint(_menuButton->width(), _menuButton->height())));
    return _menu;
}

// Takes the commands of the menu, and "fullscreen" from the control over the page too. A command
// it does not know is ignored. A new menu entry needs a branch here as well as a line in openMenu.
void ReviewPackScreen::runMenuCommand(const QString& command)
{
    if (command == u"fullscreen"_s) {
        // A host that supplies its own full screen toggle takes precedence; the screen's own full
        // screen reader is the fallback.
        if (_params.onToggleFullscreen)
            _params.onToggleFullscreen();
        else
            _openFullscreen();
    } else if (command == u"thumbs"_s) {
        _openThumbnails();
    } else if (command == u"annotations"_s) {
        _lists->openAnnotationsList();
    } else if (command == u"delete_private"_s) {
        spawn(_lists->deleteMyPrivateAnnotations());
    } else if (command == u"mark_read"_s) {
        spawn(_lists->markAsRead());
    } else if (command == u"page"_s) {
        spawn(_jumpToPage());
    } else if (command == u"versions"_s) {
        screenRegistry().push(this, _scope, DocumentVersionsRoute{_params.meetingId});
    } else if (command == u"download"_s) {
        spawn(_download());
    } else if (command == u"refresh"_s) {
        spawn(_pack->load());
    }
}

QList<GuideStep> ReviewPackScreen::_reviewGuide() const
{
    // The steps point at the same _guideKeys that were handed to the toolbar, which ties each step
    // to a tool there. A tool moved or replaced in the toolbar has to keep its key.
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
    // The screen can be destroyed while the prompt is open. This copy keeps the flag itself in
    // existence, so it can be read after the wait without touching the screen.
    const std::shared_ptr<bool> alive = _alive;
    PromptTextOptions options;
    options.hint = L10n::t(u"Page number"_s);
    options.initial = QString::number(_paging->page());
    options.keyboardType = PromptKeyboard::number;
    options.okLabel = L10n::t(u"Go"_s);
    const QString title = L10n::f(u"Go to page (1–{0})"_s, {_paging->pageCount()});
    const std::optional<QString> answer = co_await promptText(this, title, options);
    // The flag is tested before anything that belongs to the screen is used. No answer leaves the
    // page as it is.
    if (!*alive || !answer)
        co_return;
    bool ok = false;
    const int page = answer->trimmed().toInt(&ok);
    // The page count is read again after the wait, because the pack may have been reloaded
    // meanwhile. With 12 pages, " 7 " jumps to page 7, while "0", "13" and "abc" are ignored
    // without a message.
    if (ok && page >= 1 && page <= _paging->pageCount())
        jumpTo(page);
}

QCoro::Task<> ReviewPackScreen::_download()
{
    // No bytes means that no pack has been loaded, and the command ends without a message.
    if (_pack->pdfBytes().isEmpty())
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    std::exception_ptr failure;
    try {
        co_await saveAndOpen(_params.title + u".pdf"_s, _pack->pdfBytes());
    } catch (...) {
        // The exception is kept and dealt with after the handler. The message appears just when
        // the screen still exists; a download that fails after the reader was closed ends quietly.
        failure = std::current_exception();
    }
    if (failure && *alive)
        rootScaffoldMessengerKey.showMessage(L10n::f(u"Download failed: {0}"_s, {userErrorMessage(failure)}));
}

void ReviewPackScreen::_openThumbnails()
{
    // Same condition as for the empty view in _show: the grid needs a document and at least one
    // page.
    if (!_pack->document() || _paging->pageCount() <= 0)
        return;
    showPackThumbnails(
        this, _paging->page(), _pack->document(),
        [this, alive = std::weak_ptr<bool>(_alive)](int page) {
            if (!alive.expired())
                jumpTo(page);
        },
        _paging->pageCount());
}

PackFullscreenReader* ReviewPackScreen::fullscreenReader() const
{
    return _fullscreen;
}

void ReviewPackScreen::_openFullscreen(bool startSearch)
{
    PageNavigator* navigator = PageNavigator::of(this);
    // The full screen reader is made from the PDF bytes and shown by the page navigator around
    // this screen. If either is missing, nothing opens.
    if (_pack->pdfBytes().isEmpty() || !navigator)
        return;
    _fullscreen = new PackFullscreenReader(_pack->pdfBytes(), _params.title, _paging->page(), startSearch);
    // On closing, the full screen reader reports the page it was on, and this screen moves there
    // so that reading continues at the same place. With the screen as context, the connection ends
    // when the screen is destroyed.
    connect(_fullscreen, &PackFullscreenReader::finished, this, [this](int page) {
        // A following reader stays on the presenter's page.
        if (!_paging->navLocked())
            jumpTo(page);
    });
    navigator->push(_fullscreen);
}

} // namespace quorvel

namespace quorvel {

// Lets the host change the parameters while the reader is open. Both the old and the new set are
// kept for the length of the call, because what follows depends on what changed and not just on
// the new values.
void ReviewPackScreen::setParams(ReviewPackParams params)
{
    const ReviewPackParams old = std::exchange(_params, std::move(params));
    // The signing settings and the link handlers were handed over as separate structures at
    // construction, so they are passed on again here.
    _signing->setSettings(_signingSettings());
    _links->setHandlers({.onQuorvelLink = _params.onQuorvelLink,
                         .onVoteLink = _params.onVoteLink,
                         .linksEnabled = _params.linksEnabled});
    if (!_params.embedded)
        return;
    // A new agenda from the host rebuilds the cover-page guard; an empty one keeps the markers built.
    // Only a list the host built anew counts: a copy of the list given before shares its data.
    const bool another =
        _params.agenda && (!old.agenda || _params.agenda->constData() != old.agenda->constData());
    // When the new agenda has been taken, the set of pages open to annotation may differ, so the
    // tool is checked and the view refreshed. The return skips the request for markers below.
    if (another && !_params.agenda->isEmpty() && _pack->takeAgenda(*_params.agenda)) {
        _reconcileToolWithPage();
        _show();
        return;
    }
    // Reacts to the change from not allowed to allowed, not to the state itself, so a host that
    // passes the same parameters repeatedly does not start the request each time.
    if (_params.canAnnotate && !old.canAnnotate && !_pack->markers())
        spawn(_pack->ensureEmbeddedMarkers());
}

QString ReviewPackScreen::pageViewKey() const
{
    // The key changes with each new load generation and with the page count: generation 3 of a
    // pack with 12 pages gives "pack-pv-3-12".
    return u"pack-pv-%1-%2"_s.arg(_pack->reloadGeneration()).arg(_paging->pageCount());
}

// The one question that the toolbar, the input layer, the swipe rule, the tool fallback and the
// lock pill all ask, so they agree on which pages take annotations.
bool ReviewPackScreen::pageAnnotatable(int page) const
{
    return packPageAnnotatable(_pack->markers(), page, _params.signOnly);
}

const QString& ReviewPackScreen::tool() const
{
    return _annotating->tool();
}

void ReviewPackScreen::setTool(const QString& tool)
{
    // A selection left in place would also keep swipeAllowed false, so it is dropped before the
    // tool changes.
    _selection->clear();
    _annotating->setTool(tool);
    _show();
}

bool ReviewPackScreen::isShared() const
{
    return _annotating->isShared();
}

void ReviewPackScreen::_reconcileToolWithPage()
{
    // The select tool fits every page and is left alone. Any other tool is given up on a page that
    // takes no annotations.
    if (tool() != u"select"_s && !pageAnnotatable(_paging->page()))
        _annotating->fallBackToSelect();
}

bool ReviewPackScreen::swipeAllowed() const
{
    // A locked follower may not turn pages, and with an annotation selected a drag belongs to that
    // annotation. _show passes the result to the page view, and a vertical fling asks for it again
    // at the moment it happens.
    if (_paging->navLocked() || _selection->selectedId())
        return false;
    // A drawing tool on a page that takes annotations owns the drag.
    return tool() == u"select"_s || !pageAnnotatable(_paging->page());
}

// --- signatures ------------------------------------------------------------------------------------------

PackSigningSettings ReviewPackScreen::_signingSettings() const
{
    // Placing signature boxes takes a controller, and a pack opened through a loader rules it out
    // even then. From the loader itself just its presence is passed on.
    return {.meetingId = _params.meetingId,
            .signOnly = _params.signOnly,
            .canPlace = _params.isController && !_params.loader,
            .hasLoader = bool(_params.loader),
            .focusPlaceholderId = _params.focusPlaceholderId};
}

void ReviewPackScreen::_setupSigning(QLayout* readerColumn)
{
    _signing = new PackSigning(_scope, *this, _signingSettings(), this, _reader);
    // The bar is optional; without one the column ends with the annotation toolbar.
    if (SignOnlyBar* bar = _signing->bar())
        readerColumn->addWidget(bar);
    connect(_signing, &PackSigning::placeholdersChanged, _pageView, qOverload<>(&QWidget::update));
    _scope.watch(this, mobileFeatureProvider(u"esign.enabled"_s),
                 [this](bool on) { _toolbar->setSwitch(u"signature"_s, on); });
    _scope.watch(this, mobileFeatureProvider(u"esign.assignPlaceholder"_s),
                 [this](bool on) { _toolbar->setSwitch(u"sigplaceholder"_s, on); });
    // Qt asks the filter installed last first, so this one sees the page view's events before the
    // screen's own filter. It consumes only context menu events, and the resizes the chip depends
    // on still get through.
    _pageView->installEventFilter(new PressAndHold(
        [this](QPointF at) {
            if (tool() != u"select"_s || !_pack->document())
                return;
            // The point is measured from the page view, which can be larger than the page inside
            // it. With the page's corner at 40, 20, a click at 140, 70 becomes 100, 50 on the
            // page; a click in the margin is dropped.
            const QRectF page = _pageView->pageRect();
            if (!page.contains(at))
                return;
            if (const std::optional<SignaturePlaceholder> p =
                    _signing->placeholderAt(_paging->page(), at - page.topLeft(), page.size()))
                spawn(_signing->openMenu(*p));
        },
        this));
}

bool ReviewPackScreen::isLoading() const
{
    return _pack->isLoading();
}

const std::optional<QString>& ReviewPackScreen::error() const
{
    return _pack->error();
}

bool ReviewPackScreen::isAccessDenied() const
{
    return _pack->isAccessDenied();
}

const std::optional<ReviewPackBundle>& ReviewPackScreen::bundle() const
{
    return _pack->bundle();
}

const std::optional<QList<PackPageMarker>>& ReviewPackScreen::markers() const
{
    return _pack->markers();
}

std::shared_ptr<PdfDocument> ReviewPackScreen::document() const
{
    return _pack->document();
}

const QByteArray& ReviewPackScreen::pdfBytes() const
{
    return _pack->pdfBytes();
}

int ReviewPackScreen::reloadGeneration() const
{
    return _pack->reloadGeneration();
}

int ReviewPackScreen::page() const
{
    return _paging->page();
}

bool ReviewPackScreen::isFollowing() const
{
    return _paging->isFollowing();
}

int ReviewPackScreen::pageCount() const
{
    return _paging->pageCount();
}

void ReviewPackScreen::showPage(int page)
{
    _paging->jumpTo(page, true);
}

bool ReviewPackScreen::showsPages() const
{
    return _pack->showsPages();
}

QString ReviewPackScreen::openedDocumentId() const
{
    // The annotation store's target calls this and is set up before _pack is created, hence the
    // test of the pointer. Without an open pack the id is empty.
    return _pack && _pack->bundle() ? _pack->bundle()->documentId : QString();
}

// --- the parts on the page ---------------------------------------------------------------------------------

bool ReviewPackScreen::_showsToolbar() const
{
    // Embedded, the host's canAnnotate decides, along with the absence of an error. Standing
    // alone, the toolbar shows unless the reader is for signing only or prefers the final version.
    if (_params.embedded)
        return _params.canAnnotate && !_pack->error();
    return !_params.signOnly && !_params.preferFinal;
}

// Brings the signing bar, the toolbar, the input layer and the selection in line with the current
// page and tool. _show ends with it; it also runs by itself when the annotation settings change or
// a page turn has settled, where the stack need not be looked at again.
void ReviewPackScreen::_syncAnnotating()
{
    _signing->syncBar();
    if (!_toolbar)
        return;
    const bool shown = _showsToolbar() && _pack->document() && _paging->pageCount() > 0;
    _toolbar->setVisible(shown);
    if (shown)
        _toolbar->rebuild({.pageAnnotatable = pageAnnotatable(_paging->page()),
                           .tool = _annotating->tool(),
                           .drawTool = _annotating->isDrawTool(),
                           .canUndo = _annotating->canUndo(),
                           .canRedo = _annotating->canRedo(),
                           .busy = _store->isBusy(),
                           .color = _annotating->color(),
                           .shared = _annotating->isShared(),
                           .canPlacePlaceholders = _signing->canPlace()});
    using Gesture = PackPageInput::Gesture;
    // Decides what the input layer does with the pointer: drawing tools take the drag, tap tools
    // take single taps, and with any other tool the layer takes neither.
    const Gesture gesture = _annotating->isDrawTool()  ? Gesture::draw
                            : _annotating->isTapTool() ? Gesture::tap
                                                       : Gesture::none;
    const bool active = shown && gesture != Gesture::none && pageAnnotatable(_paging->page());
    // The input layer is placed over the page's rectangle even when idle. During a page turn the
    // gesture is none, because that rectangle is not final yet; the settled signal brings the
    // gesture back.
    _pageInput->place(_paging->page(), _pageView->pageRect(),
                      active && !_pageView->isAnimating() ? gesture : Gesture::none);
    _selection->place(_paging->page(), !_params.preferFinal);
    _pageView->update();
}

void ReviewPackScreen::_paintPageOverlay(QPainter& painter, int page, const QSizeF& size) const
{
    // The order of painting is the order of stacking: saved annotations lowest, then signature
    // boxes, then the gesture in progress, then the lock pill. An annotation has to be on this
    // page and be let through by the store. The selection's drag box is passed along, so an
    // annotation being moved follows the pointer.
    for (const PackAnnotation& a : _store->annotations())
        if (a.pageNo == page && _store->shows(a))
            annopaint::paintAnnotation(painter, a, size, _annotating->color(), _selection->dragBoxOf(a));
    _signing->paint(painter, page, size);
    _annotating->paintGesture(painter, page, size);
    // The pill appears only for someone who could otherwise annotate, and not until the markers
    // are known.
    if (_params.canAnnotate && _pack->markers() && !pageAnnotatable(page))
        annopaint::paintCoverLockPill(painter, size);
}

// Handles taps for the select tool; with other tools they come in through the input layer. The
// first hit ends the search: a signature box, then a link, then whatever the selection finds. A
// tap on a link that lies under a signature box therefore opens the box.
void ReviewPackScreen::_onPageTap(int page, QPointF at, QSizeF size)
{
    if (tool() != u"select"_s)
        return;
    // Signature boxes lie over everything else on the page.
    if (const std::optional<SignaturePlaceholder> p = _signing->placeholderAt(page, at, size)) {
        _signing->tap(*p);
        return;
    }
    if (const std::optional<PdfLink> link = _links->linkAt(page, at, size)) {
        _links->follow(*link);
        return;
    }
    _selection->tap(page, at, size);
}

QList<int> ReviewPackScreen::_signAllTargetPages() const
{
    // Without an open pack the list of pages is empty. Otherwise the pages are worked out from the
    // bundle's agenda, not from the page count.
    if (!_pack->bundle() || !_pack->document())
        return {};
    return signlayout::signAllTargetPages(_pack->bundle()->agenda);
}

bool ReviewPackScreen::selectionActive() const
{
    // Annotations can be selected only with the select tool, by someone who may annotate, and not
    // in a reader that is for signing only or prefers the final version.
    return tool() == u"select"_s && _params.canAnnotate && !_params.signOnly && !_params.preferFinal;
}

QColor ReviewPackScreen::annotationColour() const
{
    return _annotating->color();
}

QCoro::Task<std::optional<StickyNoteAnswer>> ReviewPackScreen::editStickyNote(PackAnnotation note)
{
    return _annotating->openStickyNoteEditor(note);
}

QCoro::Task<> ReviewPackScreen::openActionPin(PackAnnotation pin)
{
    return _annotating->openActionItem(pin);
}

} // namespace quorvel
