/*
 * Shows one live meeting and keeps the visible page in step with its controller. The controller
 * holds the state; its change signal leads to a render that picks the picture-in-picture page, the
 * live page or a simple page for the current phase. Simple pages are rebuilt on each such render,
 * while the live page is built once and only its texts, colours and banner are refreshed. The
 * cockpit and the media area fill empty regions that the constructor hands them, so those must
 * exist first. Back presses and leave requests ask the controller what to do, and one guarded
 * coroutine runs the leave dialogs.
 */
#include "features/live_workspace/ui/live_workspace_screen.h"

#include "core/l10n/l10n.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_card.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/progress_spinner.h"
#include "features/live_workspace/ui/live_cockpit.h"
#include "features/live_workspace/ui/live_media_area.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Upper limit for the text column of the simple pages; a narrower window shrinks the column below
// it.
constexpr int kLiveColumnWidth = 520;
constexpr double kLiveIconSize = 56;
// Used both as the layout spacing of the host's leave choices and in the height reserved for them,
// so the two stay equal.
constexpr int kLiveChoiceSpacing = 8;

// Maps the controller's status tone to the colour used for the strip, its dot and its label.
// Pending leaves the switch and takes the amber return at the end, which also gives the function a
// result for a value outside the listed cases.
QColor liveToneColor(LiveStatusTone tone)
{
    switch (tone) {
    case LiveStatusTone::live:
        return KitPalette::success();
    case LiveStatusTone::ended:
        return KitPalette::mutedText();
    case LiveStatusTone::pending:
        break;
    }
    return KitPalette::textTone(QColor::fromRgb(KitPalette::kAmber));
}

// Passes the address of the palette function rather than a colour, so the text can ask for the
// colour again instead of keeping one value. Marked as a heading, unlike the body text.
KitText* liveHeadline(const QString& text, QWidget* parent)
{
    auto* t = new KitText(text, {.pixelSize = 20, .weight = QFont::Bold}, &KitPalette::currentTitle, parent);
    t->setAlignment(Qt::AlignHCenter);
    t->setHeading(true);
    return t;
}

KitText* liveBodyText(const QString& text, QWidget* parent)
{
    auto* t = new KitText(text, {.pixelSize = 15}, &KitPalette::mutedText, parent);
    t->setAlignment(Qt::AlignHCenter);
    return t;
}

// A centred column of a simple page: its widgets one under the other in the middle.
QWidget* liveColumn(const QString& objectName, const QList<QWidget*>& parts)
{
    auto* page = new QWidget;
    page->setObjectName(objectName);
    auto* outer = new QHBoxLayout(page);
    outer->addStretch();
    // The maximum width caps the column and the stretches on both sides take the rest: a page 1000
    // wide gives the column 520 and shares what remains between the sides, which keeps it centred.
    auto* holder = new QWidget(page);
    holder->setMaximumWidth(kLiveColumnWidth);
    auto* column = new QVBoxLayout(holder);
    column->setSpacing(12);
    column->addStretch();
    // The parts arrive without a parent; from here the holder owns them, so deleting the returned
    // page deletes them too. The page itself has no parent until _render adds it to a layout.
    for (QWidget* part : parts) {
        part->setParent(holder);
        column->addWidget(part, 0, Qt::AlignHCenter);
    }
    column->addStretch();
    outer->addWidget(holder, 1);
    outer->addStretch();
    return page;
}

// The colour is a callable, so the default reads the current palette when it is called and not
// when the icon is made.
AppIconView* liveIcon(
    AppGlyph glyph, std::function<QColor()> color = [] { return KitPalette::current().primary; })
{
    return new AppIconView(glyph, kLiveIconSize, std::move(color));
}

} // namespace

// Takes the loose values of a caller that has no special services, packs them into the
// controller's arguments and delegates to the other constructor with the platform's services. All
// set-up stays in that one constructor.
LiveWorkspaceScreen::LiveWorkspaceScreen(ProviderScope& scope, QString meetingId, QString meetingTitle,
                                         QString organizerName, std::function<void()> onExit, QWidget* parent)
    : LiveWorkspaceScreen(
          scope, {std::move(meetingId), std::move(meetingTitle), std::move(organizerName), std::move(onExit)},
          LiveWorkspaceServices::fromPlatform(scope), parent)
{
}

// Builds the whole widget tree once, then the cockpit and media area, then connects the
// controller, renders and starts it. The controller is created in the initializer list because the
// title and both helpers already need it in the body.
LiveWorkspaceScreen::LiveWorkspaceScreen(ProviderScope& scope, LiveWorkspaceController::Args args,
                                         LiveWorkspaceServices services, QWidget* parent)
    : QWidget(parent)
    , _controller(new LiveWorkspaceController(scope, std::move(args), std::move(services), this))
{
    setObjectName(u"liveWorkspaceScreen"_s);
    // Lets a click on the screen give it keyboard focus, so that keyPressEvent can receive Escape
    // and Back; the Tab key does not stop here.
    setFocusPolicy(Qt::ClickFocus);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // App bar: back, the meeting's title, then the actions the cockpit's parts add.
    auto* bar = new QWidget(this);
    bar->setObjectName(u"liveAppBar"_s);
    auto* barRow = new QHBoxLayout(bar);
    auto* back = new QToolButton(bar);
    back->setObjectName(u"liveBackButton"_s);
    back->setIcon(AppIcon::icon(AppGlyph::arrowBack, &KitPalette::currentTitle));
    back->setAccessibleName(L10n::t(u"Back"_s));
    back->setToolTip(L10n::t(u"Back"_s));
    connect(back, &QToolButton::clicked, this, &LiveWorkspaceScreen::handleBack);
    barRow->addWidget(back);
    // The title is read from the arguments once; _render does not touch it again.
    _title = new KitText(_controller->args().meetingTitle, {.pixelSize = 18, .weight = QFont::DemiBold},
                         &KitPalette::currentTitle, bar);
    _title->setObjectName(u"appBarTitle"_s);
    _title->setMaxLines(1);
    _title->setHeading(true);
    barRow->addWidget(_title, 1);
    _appBarActions = new QWidget(bar);
    _appBarActions->setObjectName(u"liveAppBarActions"_s);
    auto* actionsRow = new QHBoxLayout(_appBarActions);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    barRow->addWidget(_appBarActions);
    root->addWidget(bar);

    // One page of this stack is visible at a time, below the app bar. Changing the phase switches
    // pages and does not rebuild the live page or what the cockpit put into it.
    auto* stackHost = new QWidget(this);
    _pages = new QStackedLayout(stackHost);
    root->addWidget(stackHost, 1);

    // A permanent shell for the loading, error, gate, waiting and ended bodies; _render swaps the
    // widget inside it.
    _simplePage = new QWidget(stackHost);
    _simpleLayout = new QVBoxLayout(_simplePage);
    _simpleLayout->setContentsMargins(0, 0, 0, 0);
    _pages->addWidget(_simplePage);

    // The live phase: the status strip, the banners, the cockpit's region and its bottom bar.
    _livePage = new QWidget(stackHost);
    _livePage->setObjectName(u"liveCockpitPage"_s);
    auto* live = new QVBoxLayout(_livePage);
    live->setContentsMargins(0, 0, 0, 0);
    live->setSpacing(0);
    _statusStrip = new QWidget(_livePage);
    _statusStrip->setObjectName(u"liveStatusStrip"_s);
    // Needed for the plain widget to paint the background that the style sheet in _renderLive
    // gives it.
    _statusStrip->setAttribute(Qt::WA_StyledBackground);
    auto* strip = new QHBoxLayout(_statusStrip);
    strip->setContentsMargins(12, 6, 12, 6);
    _statusDot = new QWidget(_statusStrip);
    // The fixed 10 by 10 size goes with the 5 pixel border radius set in _renderLive, which makes
    // the dot round. Change both together.
    _statusDot->setFixedSize(10, 10);
    _statusDot->setObjectName(u"liveStatusDot"_s);
    strip->addWidget(_statusDot);
    _statusLabel =
        new KitText({}, {.pixelSize = 14, .weight = QFont::Bold}, &KitPalette::currentTitle, _statusStrip);
    _statusLabel->setObjectName(u"liveStatusLabel"_s);
    strip->addWidget(_statusLabel);
    _presenterLine = new KitText({}, {.pixelSize = 14}, &KitPalette::success, _statusStrip);
    _presenterLine->setObjectName(u"livePresenterLine"_s);
    _presenterLine->setMaxLines(1);
    strip->addWidget(_presenterLine, 1);
    strip->addStretch();
    strip->addWidget(new AppIconView(AppGlyph::group, 18, &KitPalette::currentMuted, _statusStrip));
    _peopleCount = new KitText({}, {.pixelSize = 14, .weight = QFont::DemiBold}, &KitPalette::currentTitle,
                               _statusStrip);
    _peopleCount->setObjectName(u"livePeopleCount"_s);
    strip->addWidget(_peopleCount);
    live->addWidget(_statusStrip);
    auto* banners = new QWidget(_livePage);
    // Holds at most one start banner, added and removed by _renderLive; without one, only the
    // slot's margins remain.
    _bannerSlot = new QVBoxLayout(banners);
    _bannerSlot->setContentsMargins(12, 8, 12, 0);
    live->addWidget(banners);
    // Left empty and without a layout here, like the bottom bar and overlay; the cockpit and media
    // area receive it below. The stretch of 1 gives it the height that the strip, banners and
    // bottom bar leave over.
    _cockpitArea = new QWidget(_livePage);
    _cockpitArea->setObjectName(u"liveCockpitArea"_s);
    live->addWidget(_cockpitArea, 1);
    _bottomBarArea = new QWidget(_livePage);
    _bottomBarArea->setObjectName(u"liveBottomBar"_s);
    live->addWidget(_bottomBarArea);
    _pages->addWidget(_livePage);

    // Belongs to no layout, so resizeEvent has to size it. It is created after the bar and the
    // pages and therefore lies above them; passing mouse events through keeps the controls beneath
    // it, also for its child widgets. Starts hidden.
    _overlayArea = new QWidget(this);
    _overlayArea->setObjectName(u"liveOverlayArea"_s);
    _overlayArea->setAttribute(Qt::WA_TransparentForMouseEvents);
    _overlayArea->hide();

    _messages = new BottomMessageHost(this);
    _messages->setObjectName(u"liveMessages"_s);

    // Comes after the regions because it is given pointers to them. Their parents inside this
    // screen keep owning the widgets.
    _cockpit = new LiveCockpit(scope, _controller,
                               {.screen = this,
                                .appBarActions = _appBarActions,
                                .cockpitArea = _cockpitArea,
                                .overlayArea = _overlayArea,
                                .bottomBarArea = _bottomBarArea});
    // Sound, video and screen sharing; its picture-in-picture page replaces everything while shown.
    _media = new LiveMediaArea(scope, _controller,
                               {.screen = this,
                                .appBarActions = _appBarActions,
                                .cockpitArea = _cockpitArea,
                                .overlayArea = _overlayArea,
                                .bottomBarArea = _bottomBarArea},
                               _statusStrip);
    // The page must be in the stack before the first _render, which may already select it.
    _pages->addWidget(_media->pipPage());

    // Connected before start, so that a change, message or close request raised while starting is
    // not missed.
    connect(_controller, &LiveWorkspaceController::changed, this, &LiveWorkspaceScreen::_render);
    connect(_controller, &LiveWorkspaceController::toastRequested, this, &LiveWorkspaceScreen::_showToast);
    connect(_controller, &LiveWorkspaceController::closeRequested, this, &LiveWorkspaceScreen::_close);
    // Puts a page on screen from the controller's initial state, before start has had a chance to
    // change anything.
    _render();
    _controller->start();
}

// Disposes of the controller while the screen's members and child widgets still exist; the base
// class deletes the children only after this body has run.
LiveWorkspaceScreen::~LiveWorkspaceScreen()
{
    _controller->dispose();
}

// Runs on every controller change and must cope with being called repeatedly in the same phase.
// Picture-in-picture is tested first and wins over the phase, so the strip and banner are not
// refreshed while it shows; they catch up at the next render outside it.
void LiveWorkspaceScreen::_render()
{
    if (_controller->state().inPip) {
        if (QWidget* bar = findChild<QWidget*>(u"liveAppBar"_s))
            bar->hide();
        _pages->setCurrentWidget(_media->pipPage());
        return;
    }
    if (_controller->phase() == LiveWorkspacePhase::live) {
        _renderLive();
        _pages->setCurrentWidget(_livePage);
        return;
    }
    // The new body is built completely from the current state before the old one is taken out, so
    // button states such as a running retry or acceptance need no separate update.
    QWidget* body = _simpleBody();
    if (_simpleContent) {
        _simpleLayout->removeWidget(_simpleContent);
        // Deletion waits for the event loop, because a click on a button in the old body may be
        // what led to this render; destroying that button inside its own signal would crash.
        _simpleContent->deleteLater();
    }
    _simpleContent = body;
    _simpleLayout->addWidget(body);
    _pages->setCurrentWidget(_simplePage);
}

// Chooses the body for every phase except live, which _render has handled before calling. Loading
// shares the spinner after the switch, and the live case is listed only to cover the enum.
QWidget* LiveWorkspaceScreen::_simpleBody()
{
    switch (_controller->phase()) {
    case LiveWorkspacePhase::refused:
        return _accessGateBody();
    case LiveWorkspacePhase::failed:
        return _errorBody();
    case LiveWorkspacePhase::waiting:
        return _waitingBody();
    case LiveWorkspacePhase::ended:
        return _endedBody();
    case LiveWorkspacePhase::loading:
    case LiveWorkspacePhase::live:
        break;
    }
    auto* spinner = new ProgressSpinner;
    spinner->setObjectName(u"liveLoading"_s);
    spinner->setAccessibleName(L10n::t(u"Loading"_s));
    return liveColumn(u"liveLoadingView"_s, {spinner});
}

// Shown when the first load failed. The retry button is disabled while a refresh runs, so a second
// click cannot start another; a missing error text leaves the detail line empty.
QWidget* LiveWorkspaceScreen::_errorBody()
{
    const LiveWorkspaceState& s = _controller->state();
    auto* retry = KitButton::filled(L10n::t(u"Try again"_s), nullptr, AppGlyph::refresh);
    retry->setObjectName(u"liveRetryButton"_s);
    retry->setEnabled(!s.refreshing);
    connect(retry, &QPushButton::clicked, _controller, &LiveWorkspaceController::retryFirstLoad);
    auto* detail = liveBodyText(s.loadError.value_or(QString()), nullptr);
    detail->setObjectName(u"liveErrorText"_s);
    return liveColumn(u"liveErrorView"_s,
                      {liveIcon(AppGlyph::cloudOff, &KitPalette::currentMuted),
                       liveHeadline(L10n::t(u"Could not open this meeting."_s), nullptr), detail, retry});
}

// Explains why entry was refused and, only for a refusal that an invitation reply can lift, offers
// to accept. Requires accessDenied to be set, since it is dereferenced without a test; the refused
// phase must not be reported without it.
QWidget* LiveWorkspaceScreen::_accessGateBody()
{
    const LiveWorkspaceState& s = _controller->state();
    const LiveAccessException& refusal = *s.accessDenied;
    const bool arabic = L10n::arabic();
    // Trimming comes before the empty test, so a message made of blanks also falls back to the
    // standard text.
    QString message = (arabic ? refusal.messageAr() : refusal.messageEn()).trimmed();
    if (message.isEmpty())
        message = L10n::t(u"Please respond to the meeting invitation before joining."_s);
    auto* text = liveBodyText(message, nullptr);
    text->setObjectName(u"liveGateMessage"_s);
    QList<QWidget*> parts{liveIcon(refusal.isRsvp() ? AppGlyph::mail : AppGlyph::lock),
                          liveHeadline(_controller->args().meetingTitle, nullptr), text};
    // Only this kind of refusal gets an accept button. While acceptance runs, the button changes
    // its text, loses its icon and is disabled, and a spinner follows it, so the request cannot be
    // sent twice from here.
    if (refusal.isRsvp()) {
        auto* accept =
            KitButton::filled(s.accepting ? L10n::t(u"Accepting…"_s) : L10n::t(u"Accept invitation & join"_s),
                              nullptr, s.accepting ? kNoGlyph : AppGlyph::check);
        accept->setObjectName(u"liveAcceptButton"_s);
        accept->setEnabled(!s.accepting);
        connect(accept, &QPushButton::clicked, this, [this] { spawn(_controller->acceptAndEnter()); });
        parts.append(accept);
        if (s.accepting) {
            auto* spinner = new ProgressSpinner(20);
            spinner->setAccessibleName(L10n::t(u"Accepting…"_s));
            parts.append(spinner);
        }
    }
    auto* back = KitButton::text(L10n::t(u"Back"_s), nullptr);
    back->setObjectName(u"liveGateBackButton"_s);
    // Leaving is blocked too while the acceptance is under way.
    back->setEnabled(!s.accepting);
    connect(back, &QPushButton::clicked, _controller, &LiveWorkspaceController::leaveMeeting);
    parts.append(back);
    return liveColumn(u"liveAccessGate"_s, parts);
}

// The page is rebuilt on each change, so the message and the count follow the controller. One
// person gives "1 person in the room"; zero and two both take the plural word.
QWidget* LiveWorkspaceScreen::_waitingBody()
{
    const int people = _controller->peopleInRoom();
    auto* message = liveBodyText(_controller->waitingMessage(), nullptr);
    message->setObjectName(u"liveWaitingMessage"_s);
    auto* spinner = new ProgressSpinner(24);
    spinner->setAccessibleName(L10n::t(u"Loading"_s));
    auto* count = liveBodyText(L10n::f(u"{0} {1} in the room"_s,
                                       {people, people == 1 ? L10n::t(u"person"_s) : L10n::t(u"people"_s)}),
                               nullptr);
    count->setObjectName(u"liveWaitingCount"_s);
    return liveColumn(u"liveWaitingView"_s, {liveIcon(AppGlyph::schedule),
                                             liveHeadline(L10n::t(u"Meeting Will Start Soon"_s), nullptr),
                                             message, spinner, count});
}

// Lets the user leave at once instead of waiting for the announced closing; the button takes the
// same controller call as leaving elsewhere.
QWidget* LiveWorkspaceScreen::_endedBody()
{
    auto* leave = KitButton::filled(L10n::t(u"Leave"_s), nullptr, AppGlyph::arrowBack);
    leave->setObjectName(u"liveEndedLeaveButton"_s);
    connect(leave, &QPushButton::clicked, _controller, &LiveWorkspaceController::leaveMeeting);
    return liveColumn(
        u"liveEndedView"_s,
        {liveIcon(AppGlyph::eventNote), liveHeadline(L10n::t(u"This meeting has ended."_s), nullptr),
         liveBodyText(L10n::t(u"The live session is closed. This screen will close shortly."_s), nullptr),
         leave});
}

// Builds a fresh card from the starting flag: while true, the button is disabled and without an
// icon, and a spinner appears below. The card has no parent until _renderLive adds it to the
// banner slot.
QWidget* LiveWorkspaceScreen::_startBanner()
{
    auto* card = new KitCard(u"liveStartBanner"_s, nullptr);
    auto* column = new QVBoxLayout(card);
    auto* head = new QHBoxLayout;
    head->addWidget(new AppIconView(
        AppGlyph::play, 22, [] { return KitPalette::current().primary; }, card));
    head->addWidget(new KitText(L10n::t(u"This meeting has not started yet"_s),
                                {.pixelSize = 15, .weight = QFont::Bold}, &KitPalette::currentTitle, card),
                    1);
    column->addLayout(head);
    column->addWidget(new KitText(
        L10n::t(u"Start the meeting so invited participants can join and follow the presented document."_s),
        {.pixelSize = 14}, &KitPalette::mutedText, card));
    const bool starting = _controller->state().starting;
    auto* start = KitButton::filled(L10n::t(u"Start meeting"_s), card, starting ? kNoGlyph : AppGlyph::play);
    start->setObjectName(u"liveStartButton"_s);
    start->setEnabled(!starting);
    connect(start, &QPushButton::clicked, this, [this] { spawn(_controller->startSession()); });
    column->addWidget(start);
    if (starting) {
        auto* spinner = new ProgressSpinner(20, card);
        spinner->setAccessibleName(L10n::t(u"Starting…"_s));
        column->addWidget(spinner, 0, Qt::AlignHCenter);
    }
    return card;
}

// Refreshes the live page in place; the cockpit's regions are not touched. Only the banner is
// replaced.
void LiveWorkspaceScreen::_renderLive()
{
    const LiveWorkspaceState& s = _controller->state();
    const LiveStatusChip chip = _controller->status();
    const QColor tone = liveToneColor(chip.tone);
    // The strip's colour is written with its alpha channel, which the short name form would drop;
    // the dot uses the plain tone.
    _statusStrip->setStyleSheet(
        u"#liveStatusStrip { background: %1; } #liveStatusDot { background: %2; "
        u"border-radius: 5px; }"_s.arg(KitPalette::tint(tone, 0.12).name(QColor::HexArgb), tone.name()));
    _statusLabel->setText(chip.label);
    // The tone is captured by value, so the label keeps this colour until the next live render
    // sets another.
    _statusLabel->setColor([tone] { return tone; });
    // Stays empty when there is no snapshot or no presented document, and the line is then
    // cleared. Otherwise the controller's own role is tested before the name, and a missing name
    // gives the general wording.
    QString presenter;
    if (s.snapshot && s.snapshot->hasPresentedDocument()) {
        // The controller's own screen, also before this device claimed the role, never follows itself.
        if (_controller->isPresenter())
            presenter = L10n::t(u"You are presenting"_s);
        else if (!s.snapshot->activePresenterName().isEmpty())
            presenter = L10n::f(u"Following {0}"_s, {s.snapshot->activePresenterName()});
        else
            presenter = L10n::t(u"Following the presenter"_s);
    }
    _presenterLine->setText(presenter.isEmpty() ? QString() : u"· "_s + presenter);
    _peopleCount->setText(QString::number(_controller->peopleInRoom()));
    // The visible text is just a number, so a screen reader gets the full phrase, with the
    // singular for exactly one person.
    _peopleCount->setAccessibleName(
        L10n::f(u"{0} {1} in the room"_s,
                {_controller->peopleInRoom(),
                 _controller->peopleInRoom() == 1 ? L10n::t(u"person"_s) : L10n::t(u"people"_s)}));

    const bool wantBanner = _controller->showsStartBanner();
    // The old banner is removed even if one is still wanted, because its button and spinner
    // reflect the starting flag at the time it was built. Deferred deletion matters here as well:
    // the start button's click may have caused this render.
    if (_banner) {
        _bannerSlot->removeWidget(_banner);
        _banner->deleteLater();
        _banner = nullptr;
    }
    if (wantBanner) {
        _banner = _startBanner();
        _bannerSlot->addWidget(_banner);
    }
}

// --- back and leaving ---------------------------------------------------------------------------------

void LiveWorkspaceScreen::handleBack()
{
    // Without a guard the page closes directly. Otherwise one press carries out one action: a
    // press that closes the chat does not also leave the meeting, and the next press asks the
    // controller again.
    if (!_controller->guardsBack()) {
        _close();
        return;
    }
    switch (_controller->backAction()) {
    case LiveBackAction::leaveFullscreen:
        _controller->leaveFullscreen();
        return;
    case LiveBackAction::closeChat:
        _controller->closeChat();
        return;
    case LiveBackAction::leaveNow:
        _controller->leaveMeeting();
        return;
    case LiveBackAction::confirmLeave:
    case LiveBackAction::hostChoice:
        // The dialogs need a coroutine, which is started here and outlives this call; handleBack
        // returns before the user has answered.
        spawn(handleLeaveRequest());
        return;
    }
}

// Asks the question that fits the controller's current back action and leaves only if the answer,
// and any work it calls for, says so. It reads the action itself, and everything but the host
// choice gets the simple question.
QCoro::Task<> LiveWorkspaceScreen::handleLeaveRequest()
{
    // A second request while a dialog is open, such as another press of Escape, ends here, so
    // dialogs do not pile up. The flag is set before the first wait.
    if (_asking)
        co_return;
    _asking = true;
    // The screen can be destroyed while a dialog or a controller task is awaited. This pointer
    // lives in the coroutine and turns null then, so it must be tested after a wait before any
    // member is used.
    QPointer<LiveWorkspaceScreen> self(this);
    bool leave = false;
    if (_controller->backAction() == LiveBackAction::hostChoice) {
        const LiveHostLeaveChoice choice = co_await _askHostChoice();
        if (!self)
            co_return;
        // Handing over goes through the cockpit, which has the presenter still to be chosen. The
        // other answers, stay included, go to the controller; both paths report whether to leave.
        if (choice == LiveHostLeaveChoice::assign)
            leave = co_await _cockpit->assignPresenterThenLeave();
        else
            leave = co_await _controller->carryOutHostChoice(choice);
    } else {
        leave = co_await _confirmLeaveSimple();
    }
    if (!self)
        co_return;
    // Cleared before leaving and also after a refusal, so that the question can be asked again.
    _asking = false;
    if (leave)
        _controller->leaveMeeting();
}

// Only returns the answer; handleLeaveRequest does the leaving. The destructive-free wording
// matches the effect: the meeting goes on for the others.
QCoro::Task<bool> LiveWorkspaceScreen::_confirmLeaveSimple()
{
    auto* dialog = new ChoiceDialog(
        L10n::t(u"Leave the meeting?"_s),
        L10n::t(u"You will leave the live meeting. It stays live and you can rejoin while it is running."_s),
        {{L10n::t(u"Stay"_s), false, ChoiceDialog::Look::text, u"liveLeaveStay"_s},
         {L10n::t(u"Leave"_s), true, ChoiceDialog::Look::filled, u"liveLeaveConfirm"_s}},
        this);
    dialog->setObjectName(u"liveLeaveDialog"_s);
    co_return co_await askChoice(this, dialog);
}

// Offers three ways of leaving besides Stay. The buttons record the choice in a shared value, and
// the dialog's own result is ignored.
QCoro::Task<LiveHostLeaveChoice> LiveWorkspaceScreen::_askHostChoice()
{
    auto* dialog =
        new ChoiceDialog(L10n::t(u"Leave the meeting?"_s),
                         L10n::t(u"You're hosting this meeting. Choose what happens when you leave:"_s),
                         {{L10n::t(u"Stay"_s), false, ChoiceDialog::Look::text, u"liveLeaveStay"_s}}, this);
    dialog->setObjectName(u"liveHostLeaveDialog"_s);
    // Starts as stay, so closing the dialog without one of the three buttons leaves nothing
    // changed. The coroutine and the click handlers share ownership, so the value can be read even
    // after the dialog is gone.
    auto choice = std::make_shared<LiveHostLeaveChoice>(LiveHostLeaveChoice::stay);
    auto* handOver = KitButton::outlined(L10n::t(u"Hand over presenter & leave"_s), dialog);
    handOver->setObjectName(u"liveLeaveHandOver"_s);
    // The choice has to be stored before accept, which ends the dialog. The dialog is the
    // connection's context, so the handler cannot run once it is destroyed.
    connect(handOver, &QPushButton::clicked, dialog, [dialog, choice] {
        *choice = LiveHostLeaveChoice::assign;
        dialog->accept();
    });
    auto* keep = KitButton::outlined(L10n::t(u"Leave — keep meeting live"_s), dialog);
    keep->setObjectName(u"liveLeaveKeepLive"_s);
    connect(keep, &QPushButton::clicked, dialog, [dialog, choice] {
        *choice = LiveHostLeaveChoice::leave;
        dialog->accept();
    });
    auto* end = KitButton::destructive(L10n::t(u"End meeting for everyone"_s), dialog);
    end->setObjectName(u"liveLeaveEndForAll"_s);
    connect(end, &QPushButton::clicked, dialog, [dialog, choice] {
        *choice = LiveHostLeaveChoice::end;
        dialog->accept();
    });
    // The reserved height is the three buttons plus the two gaps between them: with buttons 40
    // high that is 3 × 40 + 2 × 8 = 136. Another button would need its own height and a further
    // gap in the sum.
    auto* column = new QWidget(dialog);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kLiveChoiceSpacing);
    layout->addWidget(handOver);
    layout->addWidget(keep);
    layout->addWidget(end);
    // The dialog lays its content out once: the three choices ask for their whole height from the start.
    column->setMinimumHeight(handOver->sizeHint().height() + keep->sizeHint().height() +
                             end->sizeHint().height() + 2 * kLiveChoiceSpacing);
    dialog->addContent(column);
    co_await askChoice(this, dialog);
    // Reads only the shared value and no member, so it holds even if the screen went away during
    // the wait; the caller then checks for that.
    co_return *choice;
}

// Shared end of the controller's close request and of a back press that needs no guard.
void LiveWorkspaceScreen::_close()
{
    PageNavigator::maybePop(this);
}

// The duration comes with each message from the controller and applies to that message alone.
void LiveWorkspaceScreen::_showToast(const QString& text, std::chrono::milliseconds duration)
{
    BottomMessageStyle style;
    style.showFor = duration;
    _messages->showMessage(text, style);
}

// Escape and the Back key act like the app bar's back button. Accepting the event keeps it from
// travelling on to a parent, which could otherwise react to the same press; other keys take the
// default path.
void LiveWorkspaceScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        handleBack();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LiveWorkspaceScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Stretches the overlay over the whole screen, app bar included, since no layout does it.
    _overlayArea->setGeometry(rect());
}

} // namespace quorvel
