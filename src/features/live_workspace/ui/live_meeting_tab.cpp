/*
 * Shows one of two stacked views, depending on whether the controller's state names a document: an
 * embedded reader with a button bar, or a list headed by a no-document card. A caller passes the
 * bar's inputs to render(), which forwards changed signals to the reader's notifiers, then builds
 * or updates the view in use. Keys and remembered flags decide whether a reader, card or bar is
 * kept or rebuilt, so render() can run on state changes that do not concern them. Clicks go the
 * other way, to the controller or out through barAction, and their effect appears at the next
 * render(). The reader holds pointers to this tab's notifiers and pack controller, so it has to be
 * destroyed before them.
 */
#include "features/live_workspace/ui/live_meeting_tab.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "core/util/int_notifier.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_card.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/live_workspace/ui/laser_layer.h"
#include "features/live_workspace/ui/live_agenda_card.h"
#include "router/screen_registry.h"
#include "session/settings_providers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Buttons with two faces under one id are told apart by their label, the rest by a table. The
// label is already translated, so it is compared with the translation of the same key: "request"
// labelled "Requested" gives the clock-like schedule glyph, any other label the waving hand. An id
// unknown to both gives AppGlyph::none.
AppGlyph liveBarGlyph(const DocumentBarButton& b)
{
    static const QHash<QString, AppGlyph> glyphs{
        {u"annotate"_s, AppGlyph::edit}, {u"laser"_s, AppGlyph::highlight},   {u"agenda"_s, AppGlyph::book},
        {u"follow"_s, AppGlyph::sync},   {u"take"_s, AppGlyph::cast},         {u"stop"_s, AppGlyph::close},
        {u"assign"_s, AppGlyph::person}, {u"addfile"_s, AppGlyph::addCircle},
    };
    if (b.id == u"request"_s)
        return b.label == L10n::t(u"Requested"_s) ? AppGlyph::schedule : AppGlyph::wavingHand;
    if (b.id == u"lock"_s)
        return b.label == L10n::t(u"Unlock"_s) ? AppGlyph::lockFilled : AppGlyph::lock;
    if (b.id == u"laserpolicy"_s)
        return b.label == L10n::t(u"Allow laser"_s) ? AppGlyph::check : AppGlyph::shieldBlocked;
    return glyphs.value(b.id, AppGlyph::none);
}

} // namespace

// The notifiers are children of the tab and exist before any reader, since _readerParams hands out
// their addresses. Both views are built here once; later renders change only their contents.
LiveMeetingTab::LiveMeetingTab(ProviderScope& scope, LiveWorkspaceController* controller, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _controller(controller)
    , _packController(std::make_unique<ReviewPackController>())
    , _followPage(new IntNotifier(this))
    , _reFollow(new IntNotifier(this))
    , _goToPage(new IntNotifier(this))
    , _reloadAnnotations(new IntNotifier(this))
    , _reloadPack(new IntNotifier(this))
{
    setObjectName(u"liveMeetingTab"_s);
    _views = new QStackedLayout(this);

    _documentView = new QWidget(this);
    _documentView->setObjectName(u"liveDocumentView"_s);
    auto* column = new QVBoxLayout(_documentView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _readerArea = new QWidget(_documentView);
    _readerArea->setObjectName(u"liveReaderArea"_s);
    _readerLayout = new QVBoxLayout(_readerArea);
    _readerLayout->setContentsMargins(0, 0, 0, 0);
    // The laser layer is in no layout, so eventFilter has to pass on the size changes of this
    // area.
    _readerArea->installEventFilter(this);
    column->addWidget(_readerArea, 1);
    _barScroll = new QScrollArea(_documentView);
    _barScroll->setObjectName(u"liveDocumentBarScroll"_s);
    // The bar fills the width when its buttons fit and scrolls sideways when they don't; its
    // height stays fixed.
    _barScroll->setWidgetResizable(true);
    _barScroll->setFocusPolicy(Qt::NoFocus);
    _barScroll->setFrameShape(QFrame::NoFrame);
    _barScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _barScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _barScroll->setFixedHeight(kBarHeight);
    // Made without a parent because setWidget below takes ownership.
    _bar = new QWidget;
    _bar->setObjectName(u"liveDocumentBar"_s);
    // Lets the style sheet set in _renderBar paint the background and top border.
    _bar->setAttribute(Qt::WA_StyledBackground);
    auto* barRow = new QHBoxLayout(_bar);
    barRow->setContentsMargins(8, 4, 8, 4);
    barRow->setSpacing(4);
    _barScroll->setWidget(_bar);
    column->addWidget(_barScroll);
    _views->addWidget(_documentView);

    _listView = new QWidget(this);
    _listView->setObjectName(u"liveMeetingList"_s);
    auto* list = new QVBoxLayout(_listView);
    list->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(12, 8, 12, 0);
    head->addStretch();
    auto* refresh = new QToolButton(_listView);
    refresh->setObjectName(u"liveRefreshButton"_s);
    refresh->setIcon(AppIcon::icon(AppGlyph::refresh, &KitPalette::currentMuted));
    refresh->setToolTip(L10n::t(u"Refresh"_s));
    refresh->setAccessibleName(L10n::t(u"Refresh"_s));
    connect(refresh, &QToolButton::clicked, this, &LiveMeetingTab::_refresh);
    head->addWidget(refresh);
    list->addLayout(head);
    auto* scroll = new QScrollArea(_listView);
    // The cards take the focus, not their frame.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* cardsHost = new QWidget;
    _cards = new QVBoxLayout(cardsHost);
    _cards->setContentsMargins(12, 8, 12, 12);
    // The agenda card stays for the life of the tab. _renderList puts the no-document card at
    // index 0, above it, and the stretch keeps both at the top.
    _cards->addWidget(new LiveAgendaCard(_controller, cardsHost));
    _cards->addStretch();
    scroll->setWidget(cardsHost);
    list->addWidget(scroll, 1);
    _views->addWidget(_listView);

    connect(_controller, &LiveWorkspaceController::pageJumpRequested, this, [this](int page) {
        // Zero first, so that the same page asked twice moves the reader again.
        _goToPage->setValue(0);
        _goToPage->setValue(page);
    });
}

// Members are destroyed before QWidget deletes its children. Left to that order, the reader would
// outlive _packController, to which it holds a plain pointer. With no reader this deletes null,
// which does nothing.
LiveMeetingTab::~LiveMeetingTab()
{
    // The reader goes first: it holds the notifiers and the callbacks of this tab.
    delete _reader.data();
}

// Takes the reader out of the layout and hides it at once, so a successor can take its place while
// the old one waits for the event loop to delete it. Clearing both key and pointer makes the next
// _renderDocument build anew.
void LiveMeetingTab::_dropReader()
{
    _readerKey.clear();
    if (!_reader)
        return;
    // Later: this may run inside one of the reader's own handlers.
    _readerLayout->removeWidget(_reader);
    _reader->hide();
    _reader->deleteLater();
    _reader = nullptr;
}

bool LiveMeetingTab::showsDocument() const
{
    const LiveWorkspaceState& s = _controller->state();
    return s.snapshot && !s.shownDocId.isEmpty();
}

// Relies on the "liveBar_" prefix that _renderBar gives the object names; null when no button has
// this id.
QToolButton* LiveMeetingTab::barButton(const QString& id) const
{
    return _bar->findChild<QToolButton*>(u"liveBar_"_s + id);
}

// Signals are synced first, so a reader built in the same pass already finds the current follow
// page in its notifier.
void LiveMeetingTab::render(const DocumentBarInputs& bar)
{
    _syncSignals();
    const LiveWorkspaceState& s = _controller->state();
    if (showsDocument()) {
        _renderDocument(*s.snapshot, bar);
        _views->setCurrentWidget(_documentView);
    } else {
        _dropReader();
        _renderList(bar);
        _views->setCurrentWidget(_listView);
    }
}

// Turns counters in the state into pings by comparing them with the last value seen. A counter
// that goes from 3 to 5 between two renders gives one ping, not two. The seen values start at 0,
// so a counter already at 2 on the first render pings once.
void LiveMeetingTab::_syncSignals()
{
    const LiveWorkspaceState& s = _controller->state();
    if (s.followPage != _seenFollowPage) {
        _seenFollowPage = s.followPage;
        _followPage->setValue(s.followPage);
    }
    if (s.reFollowSignal != _seenReFollow) {
        _seenReFollow = s.reFollowSignal;
        _reFollow->ping();
    }
    if (s.reloadAnnotationsSignal != _seenReloadAnnotations) {
        _seenReloadAnnotations = s.reloadAnnotationsSignal;
        _reloadAnnotations->ping();
    }
    if (s.reloadPackSignal != _seenReloadPack) {
        _seenReloadPack = s.reloadPackSignal;
        _reloadPack->ping();
    }
}

// Used both to build a reader and to update a living one through setParams. The notifiers and the
// pack controller are the same objects each time, so an update leaves the reader's connections
// valid.
ReviewPackParams LiveMeetingTab::_readerParams(const LiveSnapshot& snapshot) const
{
    const LiveWorkspaceState& s = _controller->state();
    ReviewPackParams p;
    p.meetingId = _controller->args().meetingId;
    p.title = snapshot.presentedDocumentTitle.isEmpty() ? _controller->args().meetingTitle
                                                        : snapshot.presentedDocumentTitle;
    p.sessionDayId = snapshot.sessionDayId;
    p.embedded = true;
    p.canAnnotate = s.annotating;
    p.isController = _controller->isPresenter();
    p.followPage = _followPage;
    p.reFollowSignal = _reFollow;
    p.goToPageSignal = _goToPage;
    p.reloadAnnotationsSignal = _reloadAnnotations;
    p.reloadPackSignal = _reloadPack;
    p.controller = _packController.get();
    p.documentId = s.shownDocId;
    p.linksEnabled = _scope.read(mobileFeatureProvider(u"pack.pdfLinks"_s));
    p.preferFinal = false;
    // The guarded pointer turns the callback into a no-op once the controller is gone.
    p.onToggleFullscreen = [controller = QPointer<LiveWorkspaceController>(_controller)] {
        if (controller)
            controller->toggleDocFullscreen();
    };
    p.reviewFeedback = false;
    p.signOnly = false;
    p.agenda = s.agendaNav;
    // The handler is looked up at the click, so one set after the reader was built still takes
    // effect; without one the link does nothing here.
    p.onVoteLink = [this](QString resolutionId) {
        if (_voteLink)
            _voteLink(resolutionId);
    };
    p.clock = nullptr;
    return p;
}

// Has three outcomes for the reader: rebuild for another document, new params when annotating or
// the presenter role changed, otherwise untouched. Turning on annotation in document "A" keeps the
// key "live-pack-A" and so the same reader widget.
void LiveMeetingTab::_renderDocument(const LiveSnapshot& snapshot, const DocumentBarInputs& bar)
{
    const LiveWorkspaceState& s = _controller->state();
    const QString key = u"live-pack-"_s + s.shownDocId;
    if (!_reader || key != _readerKey) {
        _dropReader();
        _readerKey = key;
        // A fresh controller: the old reader's callbacks go with it.
        *_packController = ReviewPackController{};
        _reader = screenRegistry().build(_scope, _readerParams(snapshot));
        // The build may yield null. The key is stored by then, but the !_reader test above makes
        // the next render try again.
        if (_reader) {
            _reader->setObjectName(key);
            _readerLayout->addWidget(_reader);
        }
        // Records the flags the params were just built with, so the next render does not push them
        // again.
        _readerAnnotating = s.annotating;
        _readerController = _controller->isPresenter();
    } else if (_readerAnnotating != s.annotating || _readerController != _controller->isPresenter()) {
        _readerAnnotating = s.annotating;
        _readerController = _controller->isPresenter();
        // The reader supplies setParams; while it is empty there is nothing to call.
        if (_packController->setParams)
            _packController->setParams(_readerParams(snapshot));
    }
    // Made once, when a laser channel first appears, and then reused across documents because its
    // parent is the area, not the reader.
    if (s.laser && !_laserLayer) {
        _laserLayer = new LaserLayer(s.laser, s.laserMode, _readerArea);
        _laserLayer->setGeometry(_readerArea->rect());
        _laserLayer->show();
    }
    // A reader built after the layer would be stacked over it, hence the raise on each pass.
    if (_laserLayer) {
        _laserLayer->setPointing(s.laserMode);
        // Exactly over the reader, above it.
        _laserLayer->raise();
    }
    _renderBar(documentBarButtons(snapshot, bar));
}

// Rebuilds the whole row when the list differs from the last one, and otherwise keeps the widgets.
// An empty list has no buttons to find, so it goes through the rebuild each time.
void LiveMeetingTab::_renderBar(const QList<DocumentBarButton>& buttons)
{
    if (buttons == _barButtons && !_bar->findChildren<QToolButton*>().isEmpty())
        return;
    _barButtons = buttons;
    auto* row = static_cast<QHBoxLayout*>(_bar->layout());
    // takeAt hands over the layout item but leaves its widget alive. The widget is deleted later
    // because a click on that very button may have led here; the stretch has no widget.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (const DocumentBarButton& b : buttons) {
        auto* button = new QToolButton(_bar);
        button->setObjectName(u"liveBar_"_s + b.id);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setIconSize({kBarIconSize, kBarIconSize});
        const QColor tone = b.active ? KitPalette::current().primary : KitPalette::currentTitle();
        button->setIcon(AppIcon::icon(liveBarGlyph(b), tone));
        button->setText(b.label);
        button->setAccessibleName(b.label);
        // These two are on/off modes. For the others setChecked has no effect, and the tinted
        // background below shows that they are active.
        button->setCheckable(b.id == u"annotate"_s || b.id == u"laser"_s);
        button->setChecked(b.active);
        button->setEnabled(b.enabled);
        if (b.active)
            button->setStyleSheet(u"QToolButton { background: %1; color: %2; border-radius: 8px; }"_s.arg(
                KitPalette::tint(KitPalette::current().primary, 0.14).name(QColor::HexArgb), tone.name()));
        // The id is copied, since b refers to a list element that need not outlive this call.
        connect(button, &QToolButton::clicked, this, [this, id = b.id] { _runBar(id); });
        row->addWidget(button);
    }
    row->addStretch();
    // The name selector keeps the background and border off the buttons inside the bar.
    _bar->setStyleSheet(u"#liveDocumentBar { background: %1; border-top: 1px solid %2; }"_s.arg(
        KitPalette::theme().scheme.surface.name(), KitPalette::current().outline.name()));
}

// Ids the controller can carry out alone are handled here; the rest, such as "agenda" or "assign",
// go to the listener of barAction.
void LiveMeetingTab::_runBar(const QString& id)
{
    if (id == u"annotate"_s)
        spawn(_controller->toggleAnnotate());
    else if (id == u"laser"_s)
        _controller->toggleLaser();
    else if (id == u"follow"_s)
        spawn(_controller->follow());
    else if (id == u"take"_s)
        spawn([](QPointer<LiveWorkspaceController> c) -> QCoro::Task<> {
            // The pointer is a parameter, not a capture: parameters are copied into the
            // coroutine's frame, while captures would die with the temporary lambda at the first
            // suspension.
            if (c)
                co_await c->takeControl();
        }(_controller));
    else if (id == u"request"_s)
        spawn(_controller->requestPresenter());
    else if (id == u"stop"_s)
        spawn([](QPointer<LiveWorkspaceController> c) -> QCoro::Task<> {
            if (c)
                co_await c->stopPresenting();
        }(_controller));
    else if (id == u"lock"_s)
        spawn(_controller->toggleLock());
    else
        Q_EMIT barAction(id);
}

// Replaces the no-document card only when something it displays has changed.
void LiveMeetingTab::_renderList(const DocumentBarInputs& bar)
{
    const LiveWorkspaceState& s = _controller->state();
    const LiveSnapshot* snapshot = s.snapshot ? &*s.snapshot : nullptr;
    const bool host = snapshot && snapshot->canHost();
    const bool canPresentHere = host || (snapshot && snapshot->canControlSync);
    // Must cover all that _noDocCard reads, or the card goes stale. A host with presenter "Ana",
    // not busy, screens locked, adding files on, in English gives "Ana|p|-|l|f|en". The language
    // is included because the texts are translated when the card is built.
    const QString key = QStringList{snapshot ? snapshot->activePresenterName() : QString(),
                                    canPresentHere ? u"p"_s : u"-"_s,
                                    s.busy ? u"b"_s : u"-"_s,
                                    s.screensLocked ? u"l"_s : u"-"_s,
                                    host && bar.addFileOn ? u"f"_s : u"-"_s,
                                    L10n::arabic() ? u"ar"_s : u"en"_s}
                            .join(u'|');
    if (_card && key == _cardKey)
        return;
    _cardKey = key;
    // Deleted later, as one of the card's own buttons may still be handling its click.
    if (_card) {
        _cards->removeWidget(_card);
        _card->deleteLater();
    }
    _card = _noDocCard(snapshot, bar);
    _cards->insertWidget(0, _card);
}

// Returns a card without a parent; inserting it into the list's layout gives it one. A null
// snapshot counts as a viewer without rights and gets the waiting text.
QWidget* LiveMeetingTab::_noDocCard(const LiveSnapshot* snapshot, const DocumentBarInputs& bar)
{
    const LiveWorkspaceState& s = _controller->state();
    const bool host = snapshot && snapshot->canHost();
    const bool canPresentHere = host || (snapshot && snapshot->canControlSync);
    auto* card = new KitCard(u"liveNoDocCard"_s, nullptr);
    auto* column = new QVBoxLayout(card);
    auto* header = new QHBoxLayout;
    header->addWidget(new AppIconView(
        AppGlyph::cast, 22, [] { return KitPalette::current().primary; }, card));
    const QString presenter = snapshot ? snapshot->activePresenterName() : QString();
    auto* title = new KitText(presenter.isEmpty() ? L10n::t(u"Presented document"_s)
                                                  : L10n::f(u"Presenter: {0}"_s, {presenter}),
                              {.pixelSize = 16, .weight = QFont::Bold}, &KitPalette::currentTitle, card);
    title->setObjectName(u"liveNoDocTitle"_s);
    title->setHeading(true);
    header->addWidget(title, 1);
    column->addLayout(header);
    if (!canPresentHere) {
        auto* text = new KitText(
            L10n::t(u"Meeting is live. Waiting for the presenter to share the agenda document."_s),
            {.pixelSize = 14}, &KitPalette::currentTitle, card);
        text->setObjectName(u"liveNoDocText"_s);
        column->addWidget(text);
        column->addWidget(new KitText(
            L10n::t(u"Once shared, you will automatically follow the active document and page."_s),
            {.pixelSize = 12}, &KitPalette::mutedText, card));
        return card;
    }
    auto* text = new KitText(
        L10n::t(u"No document is being presented yet. Present the agenda pack so everyone can follow."_s),
        {.pixelSize = 14}, &KitPalette::currentTitle, card);
    text->setObjectName(u"liveNoDocText"_s);
    column->addWidget(text);
    auto* present = KitButton::filled(L10n::t(u"Present agenda pack"_s), card, AppGlyph::play);
    present->setObjectName(u"livePresentButton"_s);
    // Busy is part of the card's key, so the card is rebuilt with enabled buttons when the work
    // ends.
    present->setEnabled(!s.busy);
    connect(present, &QPushButton::clicked, this, [this] { spawn(_controller->present()); });
    column->addWidget(present);
    auto* pair = new QHBoxLayout;
    auto* lock = KitButton::outlined(s.screensLocked ? L10n::t(u"Unlock"_s) : L10n::t(u"Lock"_s), card);
    lock->setObjectName(u"liveCardLockButton"_s);
    lock->setEnabled(!s.busy);
    connect(lock, &QPushButton::clicked, this, [this] { spawn(_controller->toggleLock()); });
    pair->addWidget(lock, 1);
    auto* assign = KitButton::outlined(L10n::t(u"Assign"_s), card);
    assign->setObjectName(u"liveCardAssignButton"_s);
    assign->setEnabled(!s.busy);
    // Uses the same id as the bar's button, so one handler serves both places.
    connect(assign, &QPushButton::clicked, this, [this] { Q_EMIT barAction(u"assign"_s); });
    pair->addWidget(assign, 1);
    column->addLayout(pair);
    // Being allowed to control the sync is enough to present, lock and assign, but adding a file
    // takes a host.
    if (host && bar.addFileOn) {
        auto* add = KitButton::outlined(L10n::t(u"Add file to agenda"_s), card);
        add->setObjectName(u"liveCardAddFileButton"_s);
        add->setEnabled(!s.busy);
        connect(add, &QPushButton::clicked, this, [this] { Q_EMIT barAction(u"addfile"_s); });
        column->addWidget(add);
    }
    return card;
}

void LiveMeetingTab::_refresh()
{
    spawn([](QPointer<LiveWorkspaceController> c) -> QCoro::Task<> {
        if (c)
            co_await c->refreshSnapshot();
        // Checked again because the controller may have been destroyed while the first request was
        // awaited.
        if (c)
            co_await c->refreshResolution();
    }(_controller));
}

// The area already has its new size when the resize event arrives, so rect() is current. The event
// is passed on, not consumed.
bool LiveMeetingTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _readerArea && event->type() == QEvent::Resize && _laserLayer)
        _laserLayer->setGeometry(_readerArea->rect());
    return QWidget::eventFilter(watched, event);
}

// F5 refreshes the list view only; with a document shown the key goes on to the base class, which
// lets it travel to the parent.
void LiveMeetingTab::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5 && !showsDocument()) {
        _refresh();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quorvel
