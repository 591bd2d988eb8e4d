/*
 * Runs one call on screen, from joining the media room to hanging up, and redraws itself from the
 * controller's state. The constructor builds the widgets and starts _join(); after that, changes
 * from the media controller and the screen sender reach _onMedia(), which manages the timers and
 * queues _rebuild(), while hub events reach _onCallEvent(). Buttons, keys, timers and events that
 * finish the call meet in end(), which then calls _close(). Two flags steer this: _ended means the
 * leaving is in hand, _closing that the page is going away. Coroutines that use the page after a
 * wait first test a QPointer to it.
 */
#include "features/calling/ui/call_screen.h"

#include "core/diag/diag.h"
#include "core/l10n/l10n.h"
#include "core/platform/desktop_sources.h"
#include "core/platform/media_rooms.h"
#include "core/platform/platform_registry.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_focus_ring.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/calling/call_screen_sender.h"
#include "features/calling/ui/add_people_dialog.h"
#include "features/calling/ui/call_person_tile.h"
#include "features/calling/ui/call_round_button.h"
#include "features/calling/ui/calling_screens.h"
#include "features/calls/call_event.h"
#include "features/calls/call_ringtone.h"
#include "features/calls/call_service.h"
#include "features/calls/calls_providers.h"
#include "features/calls/calls_routes.h"
#include "features/calls/ui/call_action_button.h"
#include "features/calls/ui/call_company_mark.h"
#include "features/calls/ui/call_look.h"
#include "features/calls/ui/call_secured_footer.h"
#include "features/guest/ui/invite_sheet.h"
#include "features/media/call_media_platform.h"
#include "features/media/live_media_controller.h"
#include "features/media/media_providers.h"
#include "features/media/media_step_log.h"
#include "features/media/ui/call_audio_devices_sheet.h"
#include "features/media/ui/call_chat_dock.h"
#include "features/media/ui/call_roster_sheet.h"
#include "features/media/ui/media_glyphs.h"
#include "features/media/ui/mic_blocked_view.h"
#include "features/media/ui/screen_presenting_surface.h"
#include "features/media/ui/screen_share_sheets.h"
#include "features/messaging/messaging_providers.h"
#include "features/messaging/messaging_repository.h"
#include "features/organisation/organisation_providers.h"
#include "router/screen_registry.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kCallControl = 52;
constexpr int kCallEndControl = 64;
constexpr int kCallDot = 8;
constexpr int kCallStripTileWidth = 116;
constexpr int kCallStripHeight = 96;
constexpr int kCallStripGap = 8;

const auto kCallWhite = [] { return QColor(Qt::white); };
const auto kCallSoft = [] { return QColor(255, 255, 255, 190); };

// Turns a failure of the given task into a plain return, for steps the call can go on without. The
// task is taken by value so that this coroutine's frame owns it after the caller has returned.
QCoro::Task<> callScreenQuietly(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

// The parameters are taken by value because this runs detached: the repository and both strings
// must outlive the chat callback that started it. A line that fails to send is dropped without
// disturbing the call.
QCoro::Task<> postCallChatLine(std::shared_ptr<MessagingRepository> messages, QString threadId, QString text)
{
    try {
        co_await messages->send(threadId, text);
    } catch (...) {
    }
}

// The goodbye needs a controller that still works, so dispose() comes after it, and runs even when
// the goodbye throws. The shared pointer held here keeps the controller alive once the screen that
// spawned this is gone.
QCoro::Task<> byeThenDispose(std::shared_ptr<LiveMediaController> media)
{
    try {
        co_await media->sendBye();
    } catch (...) {
    }
    media->dispose();
}

// The dot of the status row: green while people talk, dim otherwise.
class CallStatusDot : public QWidget {
public:
    explicit CallStatusDot(QWidget* parent) : QWidget(parent) { setFixedSize(kCallDot, kCallDot); }
    void setLive(bool live)
    {
        _live = live;
        update();
    }
    bool live() const { return _live; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_live ? QColor(0xFF22C55E) : QColor(255, 255, 255, 90));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    bool _live = false;
};

} // namespace

void registerCallingScreens(ScreenRegistry& registry)
{
    registry.addScreen<CallRoute>([](ProviderScope& scope, const CallRoute& route) {
        return new CallScreen(scope, route.callId, route.threadId, route.callerName, route.video);
    });
}

// The order of the steps matters. The controller comes first because the dock is built on it, and
// the timers must exist before _join() starts the watchdog. The widgets must all be there before
// _join() is spawned, since a QCoro task runs at once up to its first real wait and this one can
// reach _rebuild(), which writes to them.
CallScreen::CallScreen(ProviderScope& scope, QString callId, QString threadId, QString title, bool video,
                       QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _callId(std::move(callId))
    , _threadId(std::move(threadId))
    , _title(std::move(title))
    , _video(video)
    , _service(scope.read(callServiceProvider))
{
    setObjectName(u"callScreen"_s);
    setProperty("pageName", u"call"_s);
    setAccessibleName(_title.isEmpty() ? L10n::t(u"Call"_s) : _title);
    // The page itself holds the focus when it opens (see showEvent), without a ring around it.
    KitFocusRing::setOwnRing(this);

    LiveMediaController::Platform platform = scope.read(callMediaPlatformProvider);
    // The timers run on the platform's clock when it brings one and on the system clock otherwise,
    // the same choice that showAddPeople() makes.
    Clock& clock = platform.clock ? *platform.clock : Clock::system();
    LiveMediaController::Options options;
    options.chatEnabled = true;
    std::shared_ptr<VideoMeetingRepository> tokens = scope.read(videoMeetingRepositoryProvider);
    // Captures the repository and the ids by copy instead of the page, so a fetch under way does
    // not depend on the screen. A failure becomes an empty result, so nothing is thrown into the
    // controller.
    options.tokenFetcher = [tokens, callId = _callId,
                            threadId = _threadId]() -> QCoro::Task<std::optional<VideoTokenInfo>> {
        try {
            co_return co_await tokens->fetchCallToken(callId, threadId);
        } catch (...) {
            co_return std::nullopt;
        }
    };
    _media = std::make_shared<LiveMediaController>(_callId, tokens, std::move(options), platform);
    connect(_media.get(), &LiveMediaController::changed, this, &CallScreen::_onMedia);
    std::shared_ptr<MessagingRepository> messages = scope.read(messagingRepositoryProvider);
    // Posts to the message thread only the lines written on this side; without the test on mine, a
    // line received from another person would be posted again from here. With an empty thread id
    // the chat stays within the call.
    _media->onChatMessage = [messages, threadId = _threadId](const CallChatMessage& line) {
        if (line.mine && !threadId.isEmpty())
            spawn(postCallChatLine(messages, threadId, line.text));
    };
    _media->onMutedByHost = [] {
        rootScaffoldMessengerKey.showMessage(L10n::t(u"You were muted by the host."_s));
    };

    // Started by _join() and stopped when connecting returns. If it fires first, the failure view
    // appears although connect() is still waiting.
    _connectWatchdog = clock.createTimer(this);
    _connectWatchdog->setSingleShot(true);
    connect(_connectWatchdog, &ClockTimer::timeout, this, [this] {
        if (_shown() && !_connected()) {
            _failed = true;
            _rebuild();
        }
    });
    // Counts from the opening of the page, so the time spent connecting is part of it. _onMedia()
    // stops it as soon as a second person is present.
    _noAnswerTimer = clock.createTimer(this);
    _noAnswerTimer->setSingleShot(true);
    connect(_noAnswerTimer, &ClockTimer::timeout, this, &CallScreen::_onNoAnswer);
    _aloneTimer = clock.createTimer(this);
    _aloneTimer->setSingleShot(true);
    connect(_aloneTimer, &ClockTimer::timeout, this, &CallScreen::_onAloneTimeout);

    // The page.
    _pages = new QStackedLayout(this);
    _pages->setContentsMargins(0, 0, 0, 0);
    auto* callView = new QWidget(this);
    auto* column = new QVBoxLayout(callView);
    column->setContentsMargins(Space::xxxl, Space::xl, Space::xxxl, Space::lg);
    column->setSpacing(Space::lg);
    column->addWidget(_header());
    _area = new QWidget(callView);
    _area->setObjectName(u"callArea"_s);
    _areaLayout = new QVBoxLayout(_area);
    _areaLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_area, 1);
    _waitLine = new KitText(QString(), TextStyle::bodyLarge, kCallSoft, callView);
    _waitLine->setObjectName(u"callWaitLine"_s);
    _waitLine->setAlignment(Qt::AlignHCenter);
    column->addWidget(_waitLine);
    column->addWidget(_controls());
    column->addWidget(new CallSecuredFooter(scope.read(menuBrandCompanyProvider), callView));
    // The call view is not added to _pages itself: it is handed to the dock, and the dock is the
    // page that _rebuild() shows as long as the call has not failed.
    _dock = new CallChatDock(_media.get(), callView, this);
    _dock->setObjectName(u"callChatDock"_s);
    connect(_dock, &CallChatDock::closeRequested, this, [this] {
        _chatOpen = false;
        _rebuild();
    });
    _pages->addWidget(_dock);

    // Opening.
    spawn(_join());
    _eventSub = connect(_service.get(), &CallService::events, this, &CallScreen::_onCallEvent);
    _noAnswerTimer->start(kNoAnswer);
    _rebuild();
}

// Silences whatever could still call into the page before its members go. With _ended set, end()
// has taken charge of the goodbye and only the controller is left to dispose; otherwise the
// goodbye goes out from here, in detached tasks that do not need the page.
CallScreen::~CallScreen()
{
    _closing = true;
    _connectWatchdog->stop();
    _noAnswerTimer->stop();
    _aloneTimer->stop();
    // The ringtone player is shared and not owned by the page, so a ringback still sounding would
    // go on after it.
    CallRingtone::instance().stop();
    disconnect(_eventSub);
    // Disconnected before dispose() so that a change signalled while disposing cannot reach
    // _onMedia() in a page that is being destroyed.
    if (_sender) {
        _sender->disconnect(this);
        _sender->dispose();
    }
    _media->disconnect(this);
    // These callbacks are not Qt connections, so disconnect() does not remove them.
    // byeThenDispose() can keep the controller alive beyond this destructor, and it must find them
    // empty.
    _media->onChatMessage = nullptr;
    _media->onMutedByHost = nullptr;
    if (_ended) {
        _media->dispose();
        return;
    }
    // Closed by something other than its own buttons (another call accepted): the other side must not
    // be left waiting, so the call ends as if hung up.
    _ended = true;
    spawn(callScreenQuietly(_service->leave(_callId)));
    spawn(byeThenDispose(_media));
}

// --- state ----------------------------------------------------------------------------------------------

bool CallScreen::_connected() const
{
    // The state alone is not enough: without a room the call counts as not connected, which keeps
    // the roster, the screen share and the waiting line off.
    return _media->state() == LiveMediaState::connected && _media->room() != nullptr;
}

bool CallScreen::_shown() const
{
    // Tells whether closing has begun, not whether the widget is visible: a page covered by
    // another one still counts as shown.
    return !_closing;
}

QString CallScreen::waitText() const
{
    // _hadPeer is set the first time a second person is seen and stays set, so being alone reads
    // as ringing before that and as reconnecting afterwards.
    return L10n::t(_hadPeer ? u"Reconnecting…"_s : u"Ringing…"_s);
}

QString CallScreen::statusText() const
{
    if (!_connected())
        return L10n::t(u"Connecting…"_s);
    // Two is the first number that means company: a count of 2 gives "2 on the call", while 1
    // falls through to the waiting text.
    const int count = _media->participantCount();
    if (count > 1)
        return L10n::f(u"{0} on the call"_s, {QString::number(count)});
    return waitText();
}

int CallScreen::columnsFor(int count)
{
    // One person fills the area, two to four share two columns, five or more use three, so 5
    // people make a row of 3 and a row of 2. An empty list gives 1 too, so the result can be used
    // as a divisor.
    if (count <= 1)
        return 1;
    return count <= 4 ? 2 : 3;
}

QList<CallPersonTile*> CallScreen::tiles() const
{
    // The search goes to any depth, so it finds the tiles inside the strip's scroll area as well
    // as those placed directly in the grid.
    return _areaContent ? _areaContent->findChildren<CallPersonTile*>() : QList<CallPersonTile*>();
}

bool CallScreen::showsSharing() const
{
    // Reads the layout from the key that _showArea() stored last, so the prefix has to stay the
    // same in both places. It reports what is laid out, which can trail the controller until the
    // queued rebuild has run.
    return _areaKey.startsWith("share"_L1);
}

bool CallScreen::iAmSharing() const
{
    // toggleScreen() creates the sender on first use, so a null one means that nothing has been
    // shared from here yet.
    return _sender && _sender->sharing();
}

// --- lifecycle ------------------------------------------------------------------------------------------

QCoro::Task<> CallScreen::_join()
{
    // The page may be deleted during the waits below. The guard detects that, and the local shared
    // pointer keeps the controller alive until this coroutine is done with it.
    QPointer<CallScreen> self(this);
    const std::shared_ptr<LiveMediaController> media = _media;
    _connectWatchdog->start(kConnectWatchdog);
    bool refused = false;
    try {
        co_await media->connect();
    } catch (...) {
        // A refused microphone: the blocked view shows now rather than after the watchdog.
        refused = true;
    }
    if (!self)
        co_return;
    _connectWatchdog->stop();
    if (!_shown())
        co_return;
    // connect() may return without throwing and still leave no connection, so the state is tested
    // as well as the refusal.
    if (refused || !_connected()) {
        _failed = true;
        _rebuild();
        co_return;
    }
    // toggleMic() flips the state, so it is called only while the microphone is off; on an open
    // one it would mute it. If it fails, the person stays in the call without a microphone. The
    // camera below is handled in the same way.
    if (!media->micOn())
        co_await callScreenQuietly(media->toggleMic());
    if (!self || !_shown())
        co_return;
    if (_video && !media->camOn())
        co_await callScreenQuietly(media->toggleCam());
    if (!self || !_shown())
        co_return;
    // The count is read after the waits above, so no ringback starts when someone answered while
    // the microphone or camera was being opened. _onMedia() stops the tone when a second person
    // appears.
    if (media->participantCount() < 2)
        CallRingtone::instance().startRingback();
    _rebuild();
}

void CallScreen::_onNoAnswer()
{
    // The failure view stays until it is closed: the person reads why the call did not connect.
    if (!_shown() || _failed || _media->participantCount() >= 2)
        return;
    rootScaffoldMessengerKey.showMessage(L10n::t(u"No answer."_s));
    spawn(end());
}

// Handles the hub's news of this call; events of other calls are dropped by their id. A call
// reported as ended closes through end(false), because the hub already knows and neither leave()
// nor a goodbye is sent.
void CallScreen::_onCallEvent(const CallEvent& event)
{
    if (event.callId() != _callId)
        return;
    if (event.kind == "callEnded"_L1) {
        spawn(end(false));
    } else if (event.kind == "callDeclined"_L1) {
        // Once two people are in the call, a refusal concerns only the person who declined, and
        // the others go on talking.
        if (_media->participantCount() >= 2)
            return;
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Call declined."_s));
        spawn(end());
    }
}

// Receives the changes of the media controller and of the screen sender, and sorts them into three
// cases: company is present, company was lost, or nobody has answered yet. In the last one the
// timers are left as they are.
void CallScreen::_onMedia()
{
    const int count = _media->participantCount();
    if (count >= 2) {
        _hadPeer = true;
        _noAnswerTimer->stop();
        CallRingtone::instance().stop();
        if (!_micRepublished) {
            // Set before the task is spawned, so a change signalled by the republishing itself
            // cannot start a second one. It stays set, so a peer who drops out and returns does
            // not trigger it again.
            _micRepublished = true;
            if (_media->micOn())
                spawn(callScreenQuietly(_media->republishMic()));
        }
        _aloneTimer->stop();
    } else if (_hadPeer && !_ended) {
        // A peer who hung up ends the call at once; one who merely vanished gets the length of the
        // alone timer to come back. The timer is started only when idle, because restarting it at
        // each change would let a run of changes put off the end again and again.
        if (_media->peerHungUp())
            spawn(end());
        else if (!_aloneTimer->isActive())
            _aloneTimer->start(kAloneTimeout);
    }
    if (_shown())
        _scheduleRebuild();
}

void CallScreen::_onAloneTimeout()
{
    if (!_shown() || _ended || _media->participantCount() >= 2)
        return;
    // While this side is reconnecting, an empty room says nothing about the peer, so the wait
    // starts afresh instead of ending the call.
    if (_media->reconnecting()) {
        _aloneTimer->start(kAloneTimeout);
        return;
    }
    diag(u"call"_s, u"peer-gone"_s, u"alone 20s"_s);
    spawn(end());
}

// Ends the call once: _ended is set before the first wait, so a second Escape, a hub event or a
// timer that comes meanwhile returns at once. With notifyHub, leave() runs alongside without being
// waited for, while the goodbye is waited for, so the page stays until it has been sent or has
// failed. The flag also tells the destructor not to start a goodbye of its own.
QCoro::Task<> CallScreen::end(bool notifyHub)
{
    if (_ended)
        co_return;
    _ended = true;
    _aloneTimer->stop();
    QPointer<CallScreen> self(this);
    if (notifyHub) {
        spawn(callScreenQuietly(_service->leave(_callId)));
        const std::shared_ptr<LiveMediaController> media = _media;
        co_await callScreenQuietly(media->sendBye());
    }
    if (self)
        _close();
}

// Lets a caller wait for the goodbye before it closes the page. When the ending is already under
// way, end() returns at once, and so does this.
QCoro::Task<> CallScreen::endBeforeClosing()
{
    co_await end();
}

void CallScreen::_close()
{
    if (_closing)
        return;
    // Set before anything else, because it turns _shown() false: coroutines and timers that are
    // still pending then leave the page alone.
    _closing = true;
    PageNavigator* navigator = PageNavigator::of(this);
    // Going back takes the top page away, so it is used only when this page is the one showing in
    // its stack, or is not in a stack at all. If another page covers it, or there is nothing to go
    // back to, it only hides. Without a navigator it deletes itself.
    const auto* stack = qobject_cast<const QStackedWidget*>(parentWidget());
    const bool current = !stack || stack->currentWidget() == this;
    if (navigator && current && navigator->canPop())
        navigator->pop();
    else if (!navigator)
        deleteLater();
    else
        hide();
}

void CallScreen::keyPressEvent(QKeyEvent* event)
{
    // Going back hangs up.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        spawn(end());
        return;
    }
    QWidget::keyPressEvent(event);
}

// Only the first showing places the focus; when the page is shown again, the focus is left as it
// is.
void CallScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Pushed over a page that had the focus, the navigator would hand it to the first control here (the
    // status row), ringed as if the keyboard had moved it. The page takes it instead: nothing is ringed
    // until Tab, which goes on to the first control.
    if (!std::exchange(_focusPlaced, true))
        setFocus(Qt::OtherFocusReason);
}

// The back button of a mouse hangs up, just as Escape does.
void CallScreen::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton) {
        event->accept();
        spawn(end());
        return;
    }
    QWidget::mousePressEvent(event);
}

// A failed page is kept once it is built, so the test asks whether it is the current page and not
// merely whether it exists.
void CallScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The blocked-microphone view is drawn in the theme's colours, on its page.
    const bool themed =
        _failedPage && _pages->currentWidget() == _failedPage && qobject_cast<MicBlockedView*>(_failedPage);
    painter.fillRect(rect(), themed ? KitPalette::theme().pageBackground : QColor(CallLook::stage));
}

// --- controls -------------------------------------------------------------------------------------------

void CallScreen::toggleChat()
{
    // Opening marks the chat as read before the rebuild. After closing, the badge follows the
    // controller's unread count again.
    _chatOpen = !_chatOpen;
    if (_chatOpen)
        _media->markChatRead();
    _rebuild();
}

QCoro::Task<> CallScreen::_openAudioDevices()
{
    co_await showCallAudioDevices(this, _media.get());
}

// Does nothing until the call is connected; _rebuild() hides the people icon during the same time.
void CallScreen::_openRoster()
{
    if (!_connected())
        return;
    CallRosterOptions options;
    options.canMute = true;
    showCallRoster(this, _media.get(), options);
}

void CallScreen::_inviteExternalGuest()
{
    InviteSheetOptions options;
    options.targetKind = u"call"_s;
    options.targetId = _callId;
    spawn(showInviteSheet(_scope, this, _title, std::move(options)));
}

// Asks for people, then has the service ring them. An empty list ends it without a message. The
// service and the call id are copied into locals for the second wait, during which the page may
// go; the outcome is then not announced.
QCoro::Task<> CallScreen::showAddPeople()
{
    QPointer<CallScreen> self(this);
    Clock* sessionClock = _scope.read(callMediaPlatformProvider).clock;
    Clock& clock = sessionClock ? *sessionClock : Clock::system();
    const std::shared_ptr<MessagingRepository> messages = _scope.read(messagingRepositoryProvider);
    const QStringList emails = co_await AddPeopleDialog::ask(this, _scope, messages, clock);
    if (emails.isEmpty() || !self || !_shown())
        co_return;
    const std::shared_ptr<CallService> service = _service;
    const QString callId = _callId;
    const bool added = co_await service->addParticipants(callId, emails);
    if (!self)
        co_return;
    if (added)
        rootScaffoldMessengerKey.showMessage(
            L10n::f(u"Ringing {0} more…"_s, {QString::number(emails.size())}));
    else
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Could not add people."_s));
}

// Starts or stops sharing, depending on what the sender is doing. _shareBusy spans the waits, so
// another click while the picker is open or a start is under way does nothing. The paths that
// return early with the page still alive have to clear it themselves, or the button would stay
// dead.
QCoro::Task<> CallScreen::toggleScreen()
{
    if (!_connected() || _shareBusy)
        co_return;
    _shareBusy = true;
    QPointer<CallScreen> self(this);
    try {
        // Made at the first share and kept for later ones. Its changes go to _onMedia(), so a
        // share that starts or stops redraws the page like any other media change.
        if (!_sender) {
            LiveMediaController::Platform platform = _scope.read(callMediaPlatformProvider);
            _sender = new CallScreenSender(_scope.read(videoMeetingRepositoryProvider), _callId, _threadId,
                                           {}, {platform.rooms, platform.localAddresses}, this);
            connect(_sender, &CallScreenSender::changed, this, &CallScreen::_onMedia);
        }
        QPointer<CallScreenSender> sender = _sender;
        if (sender->sharing()) {
            co_await sender->stop();
            if (self)
                _shareBusy = false;
            co_return;
        }
        ssCrumb(u"call.picker BEGIN"_s);
        const std::shared_ptr<DesktopSources> sources = PlatformRegistry::instance().get<DesktopSources>();
        const std::optional<QString> chosen = co_await showScreenSourcePicker(this, sources);
        ssCrumb(u"call.picker OK sourceId="_s + chosen.value_or(u"(cancelled)"_s));
        // No choice means that the picker was cancelled. The page, its closing and the sender are
        // all tested again because the picker can stay open for any length of time.
        if (!chosen || !self || !_shown() || !sender) {
            if (self)
                _shareBusy = false;
            co_return;
        }
        const bool sharing = co_await sender->start(chosen);
        if (!self)
            co_return;
        // A start that returns false shows the sender's own reason when it has one, and the
        // general message otherwise.
        if (!sharing && _shown() && sender)
            rootScaffoldMessengerKey.showMessage(
                sender->error().value_or(L10n::t(u"Could not share your screen."_s)));
    } catch (const std::exception& failure) {
        ssCrumb(u"call.toggleScreen CAUGHT "_s + QString::fromUtf8(failure.what()));
        if (self)
            rootScaffoldMessengerKey.showMessage(L10n::t(u"Could not share your screen."_s));
    }
    if (self)
        _shareBusy = false;
}

// --- layout ---------------------------------------------------------------------------------------------

QWidget* CallScreen::_header()
{
    auto* header = new QWidget(this);
    header->setObjectName(u"callHeader"_s);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::lg);
    // With no company, the mark is still placed and gets an empty CompanyBranding.
    const std::optional<CompanyBranding> company = _scope.read(menuBrandCompanyProvider);
    row->addWidget(new CallCompanyMark(_scope, company.value_or(CompanyBranding{}), CallLook::mark, header),
                   0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xs);
    auto* title = new KitText(_title.isEmpty() ? L10n::t(u"Call"_s) : _title, TextStyle::bodyLargeBold,
                              kCallWhite, header);
    title->setObjectName(u"callTitle"_s);
    title->setMaxLines(1);
    title->setHeading(true);
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    texts->addWidget(title);
    // The button has no text of its own: dot, status and icon are child widgets laid out inside
    // it, so the whole row opens the roster and its accessible name has to be set by hand.
    // _rebuild() fills in the status and sets the row's minimum size.
    auto* statusRow = new QToolButton(header);
    statusRow->setObjectName(u"callStatusRow"_s);
    statusRow->setAutoRaise(true);
    statusRow->setCursor(Qt::PointingHandCursor);
    setCallHeaderButtonLook(statusRow);
    statusRow->setAccessibleName(L10n::t(u"People"_s));
    statusRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* status = new QHBoxLayout(statusRow);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(Space::sm);
    _dot = new CallStatusDot(statusRow);
    status->addWidget(_dot);
    _status = new KitText(QString(), TextStyle::label, kCallSoft, statusRow);
    _status->setObjectName(u"callStatus"_s);
    status->addWidget(_status);
    _peopleIcon = new AppIconView(AppIcon::group, IconSize::small, kCallSoft, statusRow);
    KitAccessibility::setDecorative(_peopleIcon);
    status->addWidget(_peopleIcon);
    status->addStretch(1);
    connect(statusRow, &QToolButton::clicked, this, &CallScreen::_openRoster);
    texts->addWidget(statusRow);
    row->addLayout(texts, 1);
    auto* invite = callHeaderButton(AppIcon::link, L10n::t(u"Invite guest"_s), u"inviteGuest"_s, header);
    connect(invite, &QToolButton::clicked, this, &CallScreen::_inviteExternalGuest);
    row->addWidget(invite, 0, Qt::AlignTop);
    auto* add = callHeaderButton(AppIcon::addCircle, L10n::t(u"Add people"_s), u"addPeople"_s, header);
    connect(add, &QToolButton::clicked, this, [this] { spawn(showAddPeople()); });
    row->addWidget(add, 0, Qt::AlignTop);
    return header;
}

// Wires up the bar from CallControlBar::make(). The widgets that _rebuild() updates are kept as
// members; devices and hang-up are only connected here, since make() has already given them their
// looks.
QWidget* CallScreen::_controls()
{
    const CallControlBar controls = CallControlBar::make(u"call"_s, L10n::t(u"End call"_s), u"callEnd"_s,
                                                         kCallControl, kCallEndControl, this);
    _mic = controls.mic;
    connect(_mic, &QAbstractButton::clicked, this, [this] { spawn(callScreenQuietly(_media->toggleMic())); });
    connect(controls.devices, &QAbstractButton::clicked, this, [this] { spawn(_openAudioDevices()); });
    _cam = controls.cam;
    connect(_cam, &QAbstractButton::clicked, this, [this] { spawn(callScreenQuietly(_media->toggleCam())); });
    _share = controls.share;
    connect(_share, &QAbstractButton::clicked, this, [this] { spawn(toggleScreen()); });
    _chat = controls.chat;
    connect(_chat, &QAbstractButton::clicked, this, &CallScreen::toggleChat);
    _chatBadge = controls.chatBadge;
    connect(controls.hangUp, &QAbstractButton::clicked, this, [this] { spawn(end()); });
    return controls.bar;
}

// _rebuild() calls this once, when it first sees a failure, so the view reflects the reason known
// at that moment. A blocked microphone has a view of its own, and other failures get the general
// page. Both close through end(), so the hub is told that this side leaves.
QWidget* CallScreen::_failedView()
{
    if (_media->micBlocked()) {
        auto* blocked = new MicBlockedView({}, this);
        blocked->setObjectName(u"callMicBlocked"_s);
        connect(blocked, &MicBlockedView::closeRequested, this, [this] { spawn(end()); });
        return blocked;
    }
    auto* page = new QWidget(this);
    page->setObjectName(u"callFailed"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(Space::xxxl, Space::xxxl, Space::xxxl, Space::xxxl);
    column->setSpacing(Space::lg);
    column->addStretch(1);
    auto* icon = new AppIconView(AppIcon::phoneOff, IconSize::medium * 3, kCallSoft, page);
    KitAccessibility::setDecorative(icon);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title =
        new KitText(L10n::t(u"Could not connect the call."_s), TextStyle::bodyLargeBold, kCallWhite, page);
    title->setObjectName(u"callFailedTitle"_s);
    title->setAlignment(Qt::AlignHCenter);
    title->setHeading(true);
    column->addWidget(title);
    const std::optional<QString> reason = MicBlockedView::failureReason(_media->error());
    // A missing or blank reason is replaced by general advice, so the page does not show an empty
    // line.
    auto* detail = new KitText(reason && !reason->trimmed().isEmpty()
                                   ? *reason
                                   : L10n::t(u"Please check your connection and try again."_s),
                               TextStyle::body, kCallSoft, page);
    detail->setObjectName(u"callFailedDetail"_s);
    detail->setAlignment(Qt::AlignHCenter);
    column->addWidget(detail);
    auto* close = new QPushButton(L10n::t(u"Close"_s), page);
    close->setObjectName(u"callFailedClose"_s);
    connect(close, &QPushButton::clicked, this, [this] { spawn(end()); });
    column->addWidget(close, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget* CallScreen::_grid(const QList<std::shared_ptr<RoomParticipant>>& people)
{
    auto* grid = new QWidget(_area);
    grid->setObjectName(u"callGrid"_s);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::md);
    _gridColumns = columnsFor(int(people.size()));
    // Fills row by row: with three columns, the fifth tile has index 4 and lands in row 4 / 3 = 1,
    // column 4 % 3 = 1.
    for (int i = 0; i < people.size(); ++i) {
        auto* tile = new CallPersonTile(_scope, people.at(i), false, grid);
        layout->addWidget(tile, i / _gridColumns, i % _gridColumns);
    }
    return grid;
}

QWidget* CallScreen::_sharingLayout(const QList<std::shared_ptr<RoomParticipant>>& people)
{
    auto* box = new QWidget(_area);
    box->setObjectName(u"callSharing"_s);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kCallStripGap);
    const bool mine = iAmSharing();
    // One's own share is given no presenter name; for a share that comes in, the call's title is
    // used.
    const QString presenter = mine ? QString() : (_title.isEmpty() ? L10n::t(u"Call"_s) : _title);
    const bool starting = _sender && _sender->state() == CallShareState::starting;
    // The surface gets the track and both flags when it is built, which is why _showArea() puts
    // those three values in its key. Its stop callback is the same toggle as the share button.
    auto* surface = new ScreenPresentingSurface(
        _media->screenShareTrack(), presenter, mine, [this] { spawn(toggleScreen()); }, starting, box);
    surface->setObjectName(u"callShareSurface"_s);
    // The meeting's line ("visible to the meeting") does not fit a call: its presenter sees only that the
    // screen is shared, with the stop button.
    surface->setPresenterLine({});
    column->addWidget(surface, 1);
    _gridColumns = 0;
    if (!people.isEmpty()) {
        // The tiles have a fixed size, so a long strip scrolls sideways instead of squeezing them:
        // six tiles need 6 x 116 + 5 x 8 = 736 px.
        auto* strip = new QScrollArea(box);
        strip->setObjectName(u"callStrip"_s);
        strip->setFixedHeight(kCallStripHeight);
        strip->setFrameShape(QFrame::NoFrame);
        strip->setWidgetResizable(true);
        strip->setStyleSheet(u"background: transparent;"_s);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setFocusPolicy(Qt::NoFocus);
        auto* inner = new QWidget(strip);
        auto* row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kCallStripGap);
        for (const std::shared_ptr<RoomParticipant>& person : people) {
            auto* tile = new CallPersonTile(_scope, person, true, inner);
            tile->setFixedSize(kCallStripTileWidth, kCallStripHeight);
            row->addWidget(tile);
        }
        row->addStretch(1);
        strip->setWidget(inner);
        column->addWidget(strip);
    }
    return box;
}

// Builds the area anew only when its make-up has changed. The key names the layout, then each
// person by sid and object address: one person A gives something like grid|A/4096, and B joining
// appends |B/8192, so the keys differ and the area is replaced. With equal keys the tiles are just
// refreshed. The address counts because a tile is built on one participant object, so a new object
// under the same sid needs a new tile.
void CallScreen::_showArea()
{
    const QList<std::shared_ptr<RoomParticipant>> people = _media->participants();
    const std::shared_ptr<MediaStreamTrack> shared = _media->screenShareTrack();
    QString key;
    if (shared) {
        key = u"share:%1:%2:%3"_s.arg(quintptr(shared.get()))
                  .arg(iAmSharing())
                  .arg(_sender && _sender->state() == CallShareState::starting);
    } else if (people.isEmpty()) {
        key = u"wait"_s;
    } else {
        key = u"grid"_s;
    }
    for (const std::shared_ptr<RoomParticipant>& person : people)
        key += u"|"_s + person->sid + u"/"_s + QString::number(quintptr(person.get()));
    if (key == _areaKey) {
        for (CallPersonTile* tile : tiles())
            tile->refresh();
        return;
    }
    _areaKey = key;
    // Deletion waits for the event loop, so the old content is also hidden at once; otherwise it
    // would take up room beside the new content until then.
    if (_areaContent)
        _areaContent->deleteLater();
    if (_areaContent)
        _areaContent->hide();
    if (shared) {
        _areaContent = _sharingLayout(people);
    } else if (people.isEmpty()) {
        _gridColumns = 0;
        _areaContent = new QWidget(_area);
        _areaContent->setObjectName(u"callConnecting"_s);
        auto* center = new QVBoxLayout(_areaContent);
        auto* spinner = new ProgressSpinner(ProgressSpinner::kDefaultSize, _areaContent);
        spinner->setColor(kCallWhite);
        center->addWidget(spinner, 0, Qt::AlignCenter);
    } else {
        _areaContent = _grid(people);
    }
    _areaLayout->addWidget(_areaContent);
}

// Folds a burst of changes into one redraw on a later pass of the event loop, so tiles are not
// replaced in the middle of the controller's signal. The flag is cleared before _rebuild() so that
// a change arising during it can queue another. The timer is tied to the page and is dropped with
// it.
void CallScreen::_scheduleRebuild()
{
    if (_rebuildScheduled)
        return;
    _rebuildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        _rebuildScheduled = false;
        _rebuild();
    });
}

// Brings the widgets in line with the current state without asking what has changed, so it can be
// called after any change once the constructor has built them.
void CallScreen::_rebuild()
{
    const bool failed = _failed || _media->state() == LiveMediaState::failed ||
                        _media->state() == LiveMediaState::unavailable;
    // The failed page is built once and then reused. Returning here leaves the call view as it
    // was, since it is not on show.
    if (failed) {
        if (!_failedPage) {
            _failedPage = _failedView();
            _pages->addWidget(_failedPage);
        }
        _pages->setCurrentWidget(_failedPage);
        return;
    }
    _pages->setCurrentWidget(_dock);
    const bool connected = _connected();
    const int count = _media->participantCount();
    // The cast holds because _header() creates the dot as a CallStatusDot.
    static_cast<CallStatusDot*>(_dot)->setLive(connected && count > 1);
    _status->setText(statusText());
    // The row is a button holding a layout, which its own size hint does not see.
    if (QWidget* row = _status->parentWidget())
        row->setMinimumSize(row->layout()->sizeHint());
    _peopleIcon->setVisible(connected);
    _showArea();
    _waitLine->setText(waitText());
    // Shown only to someone who is connected and alone, with nothing being shared. Before that,
    // the status row already says that the call is connecting.
    _waitLine->setVisible(connected && count < 2 && !_media->screenShareTrack());

    const bool micOn = _media->micOn();
    // A muted microphone takes the danger red and an open one stays idle grey. It does not use the
    // active blue, unlike the camera and the share button, which turn blue while they are on.
    _mic->setLook(
        mediaGlyphIcon(micOn ? MediaGlyph::microphone : MediaGlyph::microphoneOff, QColor(Qt::white)), false,
        !micOn);
    _cam->setLook(
        mediaGlyphIcon(_media->camOn() ? MediaGlyph::camera : MediaGlyph::cameraOff, QColor(Qt::white)),
        _media->camOn(), false);
    const bool sharing = iAmSharing();
    _share->setLook(
        mediaGlyphIcon(sharing ? MediaGlyph::stopScreenShare : MediaGlyph::screenShare, QColor(Qt::white)),
        sharing, false);
    _chat->setLook(AppIcon::icon(AppIcon::chat, QColor(Qt::white)), _chatOpen, false);
    // An open chat shows no unread count, even when lines arrive while it is open.
    _chatBadge->setCount(_chatOpen ? 0 : _media->unreadChat());
    _dock->setOpen(_chatOpen);
}

} // namespace quorvel
