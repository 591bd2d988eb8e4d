/*
 * Runs the host's side of a guest call: it gets a host session, connects the media room, watches
 * the lobby for waiting guests and keeps the call's chat in a message thread. start() clears what
 * an earlier attempt left, obtains the session and hands it to _connect(), which opens the
 * microphone and then starts the invite prompt and the lobby polling. _rebuild() draws everything
 * from the current fields, choosing between a starting, a failure and a call page, and
 * _showStage() fills the middle of the call page. Work that waits can finish late, so it is
 * checked against the page itself, the attempt number or the current controller before it changes
 * anything. leave() is the way out for the buttons, keys and mouse, while the destructor cleans up
 * when the page is simply destroyed.
 */
#include "features/calling/ui/meet_guest_screen.h"

#include "core/l10n/l10n.h"
#include "core/platform/desktop_sources.h"
#include "core/platform/platform_registry.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/calling/call_screen_sender.h"
#include "features/calling/ui/call_round_button.h"
#include "features/calling/ui/calling_screens.h"
#include "features/calls/call_ringtone.h"
#include "features/calls/ui/call_look.h"
#include "features/guest/guest_host_repository.h"
#include "features/guest/guest_providers.h"
#include "features/guest/guest_routes.h"
#include "features/guest/ui/invite_sheet.h"
#include "features/media/call_media_platform.h"
#include "features/media/live_media_controller.h"
#include "features/media/media_providers.h"
#include "features/media/ui/call_audio_devices_sheet.h"
#include "features/media/ui/call_chat_dock.h"
#include "features/media/ui/call_roster_sheet.h"
#include "features/media/ui/media_glyphs.h"
#include "features/media/ui/mic_blocked_view.h"
#include "features/media/ui/presentation_stage.h"
#include "features/media/ui/screen_share_sheets.h"
#include "features/messaging/messaging_providers.h"
#include "features/messaging/messaging_repository.h"
#include "router/screen_registry.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Colours for the dark stage, kept as functions because the text and icon widgets are given a
// function to ask for their colour.
const auto kHostWhite = [] { return QColor(Qt::white); };
const auto kHostSoft = [] { return QColor(255, 255, 255, 190); };

// Waits for a request whose result and failure the host does not need.
template <class T> QCoro::Task<> hostCallQuietly(QCoro::Task<T> task)
{
    // For work that is started with spawn() and not followed up. The task is a parameter, so it
    // lives in this coroutine until it has finished.
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

// Leaves the room, then lets the controller go.
QCoro::Task<> hostCallLeaveRoom(std::shared_ptr<LiveMediaController> media)
{
    try {
        // A failed leave must not skip the dispose() below. The controller is held by value, so
        // both steps complete even when the page that started them has been destroyed.
        co_await media->leave();
    } catch (...) {
    }
    media->dispose();
}

// A token source that asks nothing: the session carries the tokens.
LiveMediaController::TokenFetcher sessionTokens(const HostSession& session, const QString& token)
{
    // The values are copied into the returned function, which therefore does not depend on the
    // session object. Every request is answered with the same token; nothing is renewed here.
    const VideoTokenInfo info{
        .url = session.url, .token = token, .roomName = session.invite.roomName, .transcriptEnabled = false};
    return [info]() -> QCoro::Task<std::optional<VideoTokenInfo>> { co_return info; };
}

// The bar in the alert colour that tells the host how many guests wait.
class LobbyBanner : public QAbstractButton {
public:
    explicit LobbyBanner(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(Space::lg, Space::md, Space::lg, Space::md);
        row->setSpacing(Space::md);
        auto* bell = new AppIconView(AppIcon::notifications, IconSize::medium, kHostWhite, this);
        KitAccessibility::setDecorative(bell);
        row->addWidget(bell);
        // Left empty here: the page keeps a pointer to this text and sets it on each rebuild.
        text = new KitText(QString(), TextStyle::bodySemibold, kHostWhite, this);
        text->setObjectName(u"meetGuestBannerText"_s);
        row->addWidget(text, 1);
        auto* pill = new KitText(
            L10n::t(u"Admit"_s), TextStyle::labelSemibold, [] { return QColor(KitPalette::kRed); }, this);
        pill->setObjectName(u"meetGuestBannerAdmit"_s);
        pill->setStyleSheet(u"background: white; border-radius: 12px; padding: 4px 12px;"_s);
        row->addWidget(pill);
    }
    KitText* text;

    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // QAbstractButton draws nothing of its own, so the whole bar is painted here, in a darker
        // shade while it is pressed.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? QColor(KitPalette::kRed).darker(115) : QColor(KitPalette::kRed));
        painter.drawRoundedRect(QRectF(rect()), Radius::md, Radius::md);
    }
};

// The number of waiting guests beside the "Admit" button: a white disc with the count in the alert
// colour. The button itself names the count to assistive tools.
class LobbyCountPip : public QWidget {
public:
    explicit LobbyCountPip(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(22, 22);
        KitAccessibility::setDecorative(this);
    }
    void setCount(int count)
    {
        // One digit is all the disc has room for: 9 shows "9", while 10 and above show "9+".
        _text = count >= 10 ? u"9+"_s : QString::number(count);
        update();
    }
    const QString& text() const { return _text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(rect()));
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(QColor(KitPalette::kRed));
        painter.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    QString _text;
};

} // namespace

void registerMeetGuestScreen(ScreenRegistry& registry)
{
    // One route serves new and existing calls. With an empty invite id start() asks for a new
    // session; with an id it starts that scheduled invite.
    registry.addScreen<MeetGuestRoute>([](ProviderScope& scope, const MeetGuestRoute& route) {
        return new MeetGuestScreen(scope, MeetGuestOptions{.title = route.title,
                                                           .scheduledInviteId = route.inviteId,
                                                           .resumeCode = {},
                                                           .presetSession = std::nullopt});
    });
}

MeetGuestScreen::MeetGuestScreen(ProviderScope& scope, MeetGuestOptions options, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _options(std::move(options))
    , _hosts(scope.read(guestHostRepositoryProvider))
    , _messages(scope.read(messagingRepositoryProvider))
    , _preset(_options.presetSession)
{
    setObjectName(u"meetGuestScreen"_s);
    setProperty("pageName", u"meet-guest"_s);
    setAccessibleName(L10n::t(u"Guest call"_s));
    // The clock given by the media platform drives the three timers when it is set; otherwise the
    // system clock does.
    Clock* sessionClock = scope.read(callMediaPlatformProvider).clock;
    Clock& clock = sessionClock ? *sessionClock : Clock::system();
    _watchdog = clock.createTimer(this);
    _watchdog->setSingleShot(true);
    connect(_watchdog, &ClockTimer::timeout, this, &MeetGuestScreen::_onWatchdog);
    _lobbyTimer = clock.createTimer(this);
    // This timer is not single-shot, so it keeps polling the lobby and has to stop itself once the
    // page is closing.
    connect(_lobbyTimer, &ClockTimer::timeout, this, [this] {
        if (!_shown()) {
            _lobbyTimer->stop();
            return;
        }
        spawn(_pullLobby(_lobbyInviteId));
    });
    _ringTimer = clock.createTimer(this);
    _ringTimer->setSingleShot(true);
    connect(_ringTimer, &ClockTimer::timeout, this, &MeetGuestScreen::_stopRing);

    // Holds the starting, failure and call pages; _rebuild() adds each one when it is first
    // needed.
    _pages = new QStackedLayout(this);
    _pages->setContentsMargins(0, 0, 0, 0);
    // Last, because start() at once stops the timers and builds the first page in _pages, so both
    // must exist.
    spawn(start());
}

MeetGuestScreen::~MeetGuestScreen()
{
    // Set before the rest, so anything that calls back during the clean-up finds _shown() false
    // and _rebuild() does nothing.
    _closing = true;
    _lobbyTimer->stop();
    _ringTimer->stop();
    // The ringtone is one shared instance and does not belong to this page, so it would play on
    // after the page is gone.
    CallRingtone::instance().stop();
    _watchdog->stop();
    _teardown();
}

// --- state ----------------------------------------------------------------------------------------------

bool MeetGuestScreen::_connected() const
{
    // All three are needed: _showStage() and the controls read from the controller, and the state
    // alone does not prove there is a room.
    return _media && _media->state() == LiveMediaState::connected && _media->room() != nullptr;
}

bool MeetGuestScreen::_shown() const
{
    // Means that the page is not being closed; it says nothing about whether the window is
    // visible.
    return !_closing;
}

bool MeetGuestScreen::_iAmSharing() const
{
    return _sender && _sender->sharing();
}

int MeetGuestScreen::columnsFor(int count)
{
    // 0 or 1 person gives one column, 2 to 4 give two, and 5 or more give three. The result is
    // never 0, which _grid() relies on when it divides by it.
    if (count <= 1)
        return 1;
    return count <= 4 ? 2 : 3;
}

QString MeetGuestScreen::participantLine() const
{
    // The host is part of the count, so 1 still means waiting and the first guest makes it 2.
    const int count = _media ? _media->participantCount() : 0;
    if (count >= 2)
        return L10n::f(u"{0} on the call"_s, {QString::number(count)});
    return L10n::t(u"Waiting for your guest…"_s);
}

QString MeetGuestScreen::bannerText(int waiting)
{
    if (waiting == 1)
        return L10n::t(u"1 guest is waiting to join"_s);
    return L10n::f(u"{0} guests are waiting to join"_s, {QString::number(waiting)});
}

QString MeetGuestScreen::callTitle() const
{
    // The session's own title comes first, then the one the page was opened with, then a general
    // name. Titles of only spaces are passed over.
    const QString invited = _session ? _session->invite.title.trimmed() : QString();
    if (!invited.isEmpty())
        return invited;
    const QString given = _options.title.trimmed();
    return given.isEmpty() ? L10n::t(u"Guest call"_s) : given;
}

QString MeetGuestScreen::badgeText() const
{
    // isHidden() asks whether the badge itself was hidden, so the answer stays right while the
    // whole page is off screen. The cast holds because _header() is where the badge is made, as a
    // LobbyCountPip.
    return _inviteBadge && !_inviteBadge->isHidden() ? static_cast<LobbyCountPip*>(_inviteBadge)->text()
                                                     : QString();
}

GuestPersonTile::Naming MeetGuestScreen::_tileNaming() const
{
    // Once there is a session the host's tile goes by the name in the invite; before that it is
    // "You".
    const QString host = _session ? _session->invite.hostName.trimmed() : QString();
    return {.localFallback = _session ? host : L10n::t(u"You"_s), .markLocal = true};
}

// --- starting and connecting ------------------------------------------------------------------------------

void MeetGuestScreen::_teardown()
{
    // Used by start() to clear the way for a new attempt and by the destructor. Both objects are
    // disconnected before they are disposed of, so their last signals no longer reach this page.
    if (_sender) {
        _sender->disconnect(this);
        _sender->dispose();
        _sender->deleteLater();
        _sender = nullptr;
    }
    if (_media) {
        _media->disconnect(this);
        // The controller may live on in a task that is leaving the room, so its callbacks into the
        // page are cleared as well.
        _media->onChatMessage = nullptr;
        _media->onShareSignal = nullptr;
        // When a leave has already been requested, dispose() is not called from here; only the
        // page's own reference is dropped.
        if (!_roomLeft)
            _media->dispose();
        _media.reset();
    }
    // The flag speaks of the controller just released, so the next one starts without it.
    _roomLeft = false;
}

QCoro::Task<> MeetGuestScreen::start()
{
    QPointer<MeetGuestScreen> self(this);
    // Also runs on "Try again", so it first puts back every trace of the previous attempt: timers,
    // ringing, lobby state, media and pages.
    _watchdog->stop();
    _lobbyTimer->stop();
    _stopRing();
    _seenTickets.clear();
    // Makes the next lobby poll a first one again, which only records who is there.
    _lobbyPrimed = false;
    _pendingCount = 0;
    _teardown();
    // The call page was built around the old controller, which its chat dock and its buttons hold.
    // It cannot be used for a new connection and is made again.
    if (_callPage) {
        _callPage->hide();
        _callPage->deleteLater();
        _callPage = nullptr;
        _dock = nullptr;
        _stageContent = nullptr;
        // With the old key left in place, _showStage() could take the new stage for unchanged and
        // build no content.
        _stageKey.clear();
    }
    _session.reset();
    _failed = false;
    _failureText.reset();
    _micRepublished = false;
    _invitePrompted = false;
    // Numbers the attempts. If attempt 1 is still waiting for its session when a retry starts
    // attempt 2, the late answer finds 2 here and is dropped.
    const quint64 attempt = ++_attempt;
    // With no session and no failure this shows the starting page while the request runs.
    _rebuild();

    std::optional<HostSession> session;
    const std::shared_ptr<GuestHostRepository> hosts = _hosts;
    // Sources in order: a ready session, a resume code, a scheduled invite, a new session. The
    // ready one is taken out as it is used, so a retry goes on to the others.
    if (_preset) {
        session = std::exchange(_preset, std::nullopt);
    } else if (!_options.resumeCode.isEmpty()) {
        // The local copies belong to the coroutine and stay valid should the page be destroyed
        // during the wait.
        const QString code = _options.resumeCode;
        session = co_await hosts->resumeByCode(code);
    } else if (!_options.scheduledInviteId.isEmpty()) {
        const QString inviteId = _options.scheduledInviteId;
        session = co_await hosts->startScheduled(inviteId);
    } else {
        // A blank title is passed as no title at all, not as an empty string.
        std::optional<QString> title;
        if (!_options.title.trimmed().isEmpty())
            title = _options.title;
        session = co_await hosts->startHostSession(title);
    }
    // The pointer is tested first, because the other two conditions read members of the page.
    if (!self || !_shown() || attempt != _attempt)
        co_return;
    if (!session) {
        _failed = true;
        _failureText = L10n::t(u"Couldn’t start the call. Please check your connection and try again."_s);
        _rebuild();
        co_return;
    }
    // Stored before _connect() starts. The rebuild still shows the starting page, since that lasts
    // until there is a controller too.
    _session = session;
    _rebuild();
    spawn(_connect(*session));
}

QCoro::Task<> MeetGuestScreen::_connect(HostSession session)
{
    QPointer<MeetGuestScreen> self(this);
    const LiveMediaController::Platform platform = _scope.read(callMediaPlatformProvider);
    LiveMediaController::Options options;
    options.chatEnabled = true;
    // The host token is for this connection; sharing a screen uses the session's separate screen
    // token on its own sender.
    options.tokenFetcher = sessionTokens(session, session.hostToken);
    const auto media = std::make_shared<LiveMediaController>(QString::fromLatin1(kNoCallId),
                                                             _scope.read(videoMeetingRepositoryProvider),
                                                             std::move(options), platform);
    // Connected before connect() is called, so that the changes during connecting already reach
    // the page.
    connect(media.get(), &LiveMediaController::changed, this, &MeetGuestScreen::_onMedia);
    _media = media;
    _rebuild();

    // Covers the wait below. If it runs out first, _onWatchdog() shows the failure, but this
    // coroutine still goes on when connect() returns.
    _watchdog->start(kConnectWatchdog);
    bool refused = false;
    try {
        co_await media->connect();
    } catch (...) {
        // A refused microphone: the blocked view shows now rather than after the watchdog.
        refused = true;
    }
    // A retry during the wait has put another controller in _media, and this result then no longer
    // counts.
    if (!self || media != _media)
        co_return;
    // Stopped only after the check above, or a late first attempt would switch off the watchdog of
    // the attempt that replaced it.
    _watchdog->stop();
    if (!_shown() || _leaving)
        co_return;
    if (_failed) {
        // Connected only after the watchdog gave up: the failure view stays and the microphone never
        // opens behind it.
        if (_connected() && !_roomLeft) {
            // Set before the leave starts, so that neither leave() nor a teardown begins another
            // release of the same controller.
            _roomLeft = true;
            spawn(hostCallQuietly(media->leave()));
        }
        co_return;
    }
    // connect() can also return without an exception and without a connection, so the state is
    // checked as well. The failure page then picks the microphone view or the general one.
    if (refused || !_connected()) {
        _failed = true;
        _failureText = L10n::t(u"Couldn’t connect. Please try again."_s);
        _rebuild();
        co_return;
    }
    // The controller comes out of connect with the microphone and camera off.
    co_await hostCallQuietly(media->toggleMic());
    // Switching the microphone on was another wait, so the page, the controller and the leaving
    // flag are all checked again.
    if (!self || media != _media || !_shown() || _leaving)
        co_return;
    QPointer<MeetGuestScreen> page(this);
    // The controller can outlive the page, so its callbacks hold a QPointer and do nothing once
    // the page is gone.
    media->onChatMessage = [page](const CallChatMessage& line) {
        if (page)
            spawn(page->_persistCallMessage(line));
    };
    media->onShareSignal = [page](const QJsonObject& message, const QString& identity) {
        if (page)
            spawn(page->_onShareSignal(message, identity));
    };
    _rebuild();
    _promptInviteOnce();
    // Without a lobby there is nobody to admit, and no polling starts.
    if (session.invite.lobbyEnabled)
        _startLobbyWatch(session.invite.inviteId);
}

void MeetGuestScreen::_onWatchdog()
{
    // The timer can still fire while the page is closing or just after the connection came up; in
    // both cases there is no failure to show.
    if (!_shown() || _connected() || _leaving)
        return;
    _failed = true;
    _failureText = L10n::t(u"Couldn’t connect. Please try again."_s);
    _rebuild();
}

void MeetGuestScreen::_onMedia()
{
    // When someone besides the host is first seen, the microphone is published again, provided it
    // is on. This happens once per attempt; start() clears the flag.
    if (_media && !_micRepublished && _media->participantCount() > 1) {
        _micRepublished = true;
        if (_media->micOn())
            spawn(hostCallQuietly(_media->republishMic()));
    }
    // Changes can come in quick succession, so the redraw is put off and gathered into one.
    if (_shown())
        _scheduleRebuild();
}

// --- the lobby ----------------------------------------------------------------------------------------

void MeetGuestScreen::_startLobbyWatch(const QString& inviteId)
{
    _lobbyTimer->stop();
    _lobbyInviteId = inviteId;
    // The first poll goes out now, because the timer would bring it only after a full interval.
    spawn(_pullLobby(inviteId));
    _lobbyTimer->start(kLobbyPoll);
}

QCoro::Task<> MeetGuestScreen::_pullLobby(QString inviteId)
{
    if (!_shown())
        co_return;
    QPointer<MeetGuestScreen> self(this);
    // The timer may have sent this request just before a retry; the number lets its answer be
    // recognised as belonging to the earlier attempt.
    const quint64 attempt = _attempt;
    const std::shared_ptr<GuestHostRepository> hosts = _hosts;
    QList<PendingGuest> guests;
    try {
        guests = co_await hosts->listGuests(inviteId);
    } catch (...) {
        guests.clear();
    }
    if (!self || !_shown() || attempt != _attempt || _leaving)
        co_return;
    QSet<QString> ids;
    int waiting = 0;
    // Counts only those not yet admitted. With A admitted and B and C waiting, the count is 2 and
    // the ids are B and C; if B was known from the last poll, C is the new guest.
    for (const PendingGuest& guest : std::as_const(guests)) {
        if (guest.isAdmitted())
            continue;
        ++waiting;
        ids.insert(guest.ticketId);
    }
    bool newGuest = false;
    // The first poll of an attempt never rings: with nothing to compare against, everyone already
    // waiting would look new.
    if (_lobbyPrimed) {
        for (const QString& id : std::as_const(ids))
            newGuest = newGuest || !_seenTickets.contains(id);
    }
    // Replaced and not added to, so a ticket that disappears and later comes back counts as new
    // again.
    _seenTickets = ids;
    _lobbyPrimed = true;
    // An empty lobby silences the ring at once. With the invite sheet open a new guest does not
    // ring, but the count below is still updated.
    if (waiting == 0)
        _stopRing();
    else if (newGuest && !_sheetOpen)
        _alertLobby();
    _pendingCount = waiting;
    _rebuild();
}

void MeetGuestScreen::_alertLobby()
{
    // A desktop has no haptic pulse to give.
    CallRingtone::instance().startRingback();
    // Started again with each alert, so the sound ends this long after the latest new guest.
    _ringTimer->start(kRingFor);
}

void MeetGuestScreen::_stopRing()
{
    // The timer goes together with the sound; left running, it could cut short a later ring.
    _ringTimer->stop();
    CallRingtone::instance().stop();
}

QCoro::Task<> MeetGuestScreen::openInvite()
{
    // The sheet shows the invite of a running session, so before there is one the buttons have
    // nothing to open.
    if (!_session)
        co_return;
    QPointer<MeetGuestScreen> self(this);
    _stopRing();
    // Keeps _pullLobby() from ringing while the host is looking at the sheet. It is cleared once
    // the sheet closes, if the page still exists.
    _sheetOpen = true;
    InviteSheetOptions options;
    options.existing = _session->invite;
    const std::optional<QString> title = _session->invite.title;
    co_await showInviteSheet(_scope, this, title, std::move(options));
    if (self)
        _sheetOpen = false;
}

void MeetGuestScreen::_promptInviteOnce()
{
    // Once per attempt, since start() clears the flag.
    if (_invitePrompted)
        return;
    _invitePrompted = true;
    // Left to the next turn of the event loop, after the call page has been set up. The host may
    // have left by then, hence the second check.
    QTimer::singleShot(0, this, [this] {
        if (_shown() && !_leaving)
            spawn(openInvite());
    });
}

// --- the call's controls --------------------------------------------------------------------------------

void MeetGuestScreen::toggleChat()
{
    if (!_media)
        return;
    _chatOpen = !_chatOpen;
    // Lines received while the dock was closed count as read as soon as it opens; while it is open
    // the badge is held at 0 by _rebuild().
    if (_chatOpen)
        _media->markChatRead();
    _rebuild();
}

void MeetGuestScreen::_openRoster()
{
    if (!_connected())
        return;
    CallRosterOptions options;
    options.canMute = true;
    QPointer<MeetGuestScreen> page(this);
    // The roster keeps this function, so it reaches the page through a QPointer.
    options.onMute = [page](const RoomParticipant& person) {
        if (page)
            page->muteParticipant(person.identity);
    };
    showCallRoster(this, _media.get(), std::move(options));
}

void MeetGuestScreen::_openAudioDevices()
{
    if (!_connected())
        return;
    // The page and controller are passed as parameters and not captured: the lambda object is gone
    // at the end of this statement, while parameters are kept in the coroutine for as long as it
    // runs.
    spawn([](QPointer<MeetGuestScreen> page, std::shared_ptr<LiveMediaController> media) -> QCoro::Task<> {
        if (page)
            co_await showCallAudioDevices(page, media.get());
    }(this, _media));
}

void MeetGuestScreen::muteParticipant(const QString& identity)
{
    // Muting goes two ways, through the server for this invite and through the room itself.
    // Neither waits for the other, and a failure of one does not stop the other.
    if (_session) {
        const QString inviteId = _session->invite.inviteId;
        spawn(hostCallQuietly(_hosts->muteParticipant(inviteId, identity)));
    }
    if (_media)
        spawn(hostCallQuietly(_media->requestMute(identity)));
}

QCoro::Task<> MeetGuestScreen::toggleScreen()
{
    // The flag stays up from the click until the source picker and the start are done, so a second
    // click cannot open a second picker.
    if (!_session || !_connected() || _togglingScreen)
        co_return;
    _togglingScreen = true;
    QPointer<MeetGuestScreen> self(this);
    const QString failure = L10n::t(u"Could not share your screen."_s);
    try {
        // Made at the first use and kept for later sharing in the same attempt. It connects with
        // the screen token, apart from the host's own media.
        if (!_sender) {
            const LiveMediaController::Platform platform = _scope.read(callMediaPlatformProvider);
            _sender = new CallScreenSender(_scope.read(videoMeetingRepositoryProvider),
                                           QString::fromLatin1(kNoCallId), QString(),
                                           sessionTokens(*_session, _session->screenToken),
                                           {platform.rooms, platform.localAddresses}, this);
            connect(_sender, &CallScreenSender::changed, this, &MeetGuestScreen::_onMedia);
        }
        // _teardown() may delete the sender while the picker is open, so it is followed by a
        // QPointer and checked after each wait.
        QPointer<CallScreenSender> sender = _sender;
        if (sender->sharing()) {
            // The same button stops a running share, without asking for a source.
            co_await sender->stop();
        } else if (_session->screenToken.isEmpty()) {
            rootScaffoldMessengerKey.showMessage(
                L10n::t(u"Screen sharing needs the latest server update."_s));
        } else {
            const std::shared_ptr<DesktopSources> sources =
                PlatformRegistry::instance().get<DesktopSources>();
            const std::optional<QString> chosen = co_await showScreenSourcePicker(this, sources);
            // Closing the picker without a choice ends here quietly, with no message.
            if (chosen && self && _shown() && sender) {
                const bool sharing = co_await sender->start(chosen);
                // The sender's own error text is preferred; the general one is used when it gives
                // none.
                if (self && !sharing && _shown() && sender)
                    rootScaffoldMessengerKey.showMessage(sender->error().value_or(failure));
            }
        }
    } catch (...) {
        if (self && _shown())
            rootScaffoldMessengerKey.showMessage(failure);
    }
    // Reached on every path, because exceptions are caught above and nothing returns from inside
    // the block. Otherwise the button would stay dead.
    if (self)
        _togglingScreen = false;
}

QCoro::Task<> MeetGuestScreen::_onShareSignal(QJsonObject message, QString identity)
{
    // Only requests are handled. One that arrives while a dialog is open is dropped, so the host
    // never faces two at once.
    if (message.value(u"t"_s).toString() != "req"_L1 || _requestDialogOpen || !_shown())
        co_return;
    QPointer<MeetGuestScreen> self(this);
    _requestDialogOpen = true;
    const QString name = message.value(u"name"_s).toString().trimmed();
    const QString body = name.isEmpty() ? L10n::t(u"The guest wants to share their screen. Allow?"_s)
                                        : L10n::f(u"{0} wants to share their screen. Allow?"_s, {name});
    auto* dialog =
        new ChoiceDialog(L10n::t(u"Screen share request"_s), body,
                         {{L10n::t(u"Decline"_s), false, ChoiceDialog::Look::text, u"shareRequestDecline"_s},
                          {L10n::t(u"Allow"_s), true, ChoiceDialog::Look::filled, u"shareRequestAllow"_s}},
                         this);
    dialog->setObjectName(u"shareRequestDialog"_s);
    const bool allow = co_await askChoice(this, dialog);
    if (!self)
        co_return;
    _requestDialogOpen = false;
    // Read after the dialog has closed, because a retry during the question may have replaced or
    // removed the controller.
    const std::shared_ptr<LiveMediaController> media = _media;
    if (!media)
        co_return;
    // The answer names the guest it is meant for. Allowing guest g1 sends t = "ok" and id = "g1";
    // declining sends t = "no" with the same id.
    QList<QPair<QString, QString>> answer;
    answer.append({u"t"_s, allow ? u"ok"_s : u"no"_s});
    answer.append({u"id"_s, identity});
    co_await hostCallQuietly(media->sendShareControl(answer));
}

// --- keeping the chat -------------------------------------------------------------------------------------

QCoro::Task<> MeetGuestScreen::_persistCallMessage(CallChatMessage line)
{
    // Lines wait in order until a thread exists; a failed creation keeps them for the next one.
    _unkeptLines.append(line);
    // The thread is made with the first line, so a call without chat leaves no thread behind.
    if (!_chatThreadId) {
        // If B arrives while A's run is creating the thread, B's run only adds its line and
        // returns; A's run then passes on both, A first.
        if (_creatingThread)
            co_return;
        _creatingThread = true;
        QPointer<MeetGuestScreen> self(this);
        const std::shared_ptr<MessagingRepository> messages = _messages;
        const QString title = callTitle();
        std::optional<QString> created;
        try {
            created = co_await messages->createCallThread(title);
        } catch (...) {
            created.reset();
        }
        if (!self)
            co_return;
        // Cleared before the result is judged, so that after a failure the next line tries again.
        _creatingThread = false;
        if (!created || created->isEmpty())
            co_return;
        _chatThreadId = created;
    }
    const QString threadId = *_chatThreadId;
    // The waiting lines are taken out in one step, so no other run can send them a second time.
    const QList<CallChatMessage> lines = std::exchange(_unkeptLines, {});
    for (const CallChatMessage& kept : lines) {
        // The host's own lines go out as normal messages; a guest's are added with the guest's
        // name, as they were not written by the member.
        if (kept.mine)
            spawn(hostCallQuietly(_messages->send(threadId, kept.text)));
        else
            spawn(hostCallQuietly(_messages->appendExternal(threadId, kept.name, kept.text)));
    }
}

// --- leaving --------------------------------------------------------------------------------------------

void MeetGuestScreen::leave()
{
    // The buttons, Escape and the mouse can all lead here; only the first call has any effect.
    if (_leaving)
        return;
    _leaving = true;
    _lobbyTimer->stop();
    _stopRing();
    _watchdog->stop();
    // A call opened from an existing invite is also ended on the server, and leaving does not wait
    // for the answer.
    if (!_options.scheduledInviteId.isEmpty())
        spawn(hostCallQuietly(_hosts->endScheduled(_options.scheduledInviteId)));
    if (_media && !_roomLeft) {
        // Set before the task starts, so that the teardown in the destructor does not dispose of a
        // controller that is still leaving. The task holds its own reference and outlives the
        // page.
        _roomLeft = true;
        spawn(hostCallLeaveRoom(_media));
    }
    // From here on _shown() is false, so requests still under way drop their results.
    _closing = true;
    PageNavigator* navigator = PageNavigator::of(this);
    // Pops only when this page is the one in front; otherwise the navigator would close another
    // page lying over it. Without a stacked parent the page counts as being in front.
    const auto* stack = qobject_cast<const QStackedWidget*>(parentWidget());
    const bool current = !stack || stack->currentWidget() == this;
    if (navigator && current && navigator->canPop())
        navigator->pop();
}

void MeetGuestScreen::keyPressEvent(QKeyEvent* event)
{
    // Going back leaves the call.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        // Accepting keeps the key from travelling on to a parent widget that might also go back.
        event->accept();
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MeetGuestScreen::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton) {
        // The mouse's back button means the same as Escape here, and is likewise kept from the
        // parents.
        event->accept();
        leave();
        return;
    }
    QWidget::mousePressEvent(event);
}

void MeetGuestScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The blocked-microphone view is drawn in the theme's colours, on its page.
    const bool themed = _failed && _media && _media->micBlocked();
    painter.fillRect(rect(), themed ? KitPalette::theme().pageBackground : QColor(CallLook::stage));
}

// --- layout ---------------------------------------------------------------------------------------------

namespace {

QToolButton* hostCloseButton(const QString& label, const QString& name, QWidget* parent)
{
    return callHeaderButton(AppIcon::close, label, name, parent);
}

} // namespace

QWidget* MeetGuestScreen::_startingView()
{
    auto* page = new QWidget(this);
    page->setObjectName(u"meetGuestStarting"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    auto* close = hostCloseButton(L10n::t(u"Close"_s), u"meetGuestStartingClose"_s, page);
    connect(close, &QToolButton::clicked, this, &MeetGuestScreen::leave);
    column->addWidget(close, 0, Qt::AlignLeading | Qt::AlignTop);
    // One part of free space above and two below place the spinner above the middle.
    column->addStretch(1);
    auto* spinner = new ProgressSpinner(ProgressSpinner::kDefaultSize, page);
    spinner->setColor(kHostWhite);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* text = new KitText(L10n::t(u"Starting your room…"_s), TextStyle::bodyLarge, kHostSoft, page);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    column->addStretch(2);
    return page;
}

QWidget* MeetGuestScreen::_failedView()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    column->setSpacing(Space::lg);
    // A blocked microphone needs other help than a lost connection, so it gets its own view, and
    // this page then ends here.
    if (_media && _media->micBlocked()) {
        // On the theme's page, with its own "Close": no light close button of the dark stage.
        page->setObjectName(u"meetGuestMicBlocked"_s);
        MicBlockedView::Options options;
        options.offerTryAgain = true;
        auto* blocked = new MicBlockedView(options, page);
        connect(blocked, &MicBlockedView::closeRequested, this, &MeetGuestScreen::leave);
        // start() clears the failure and begins a whole new attempt, with a new session request as
        // well as a new connection.
        connect(blocked, &MicBlockedView::tryAgainRequested, this, [this] { spawn(start()); });
        column->addWidget(blocked, 1);
        return page;
    }
    auto* close = hostCloseButton(L10n::t(u"Close"_s), u"meetGuestFailedClose"_s, page);
    connect(close, &QToolButton::clicked, this, &MeetGuestScreen::leave);
    column->addWidget(close, 0, Qt::AlignLeading | Qt::AlignTop);
    page->setObjectName(u"meetGuestFailed"_s);
    column->addStretch(1);
    auto* icon = new AppIconView(AppIcon::wifiOff, IconSize::medium * 3, kHostSoft, page);
    KitAccessibility::setDecorative(icon);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new KitText(L10n::t(u"Couldn’t start the call"_s), TextStyle::titleBold, kHostWhite, page);
    title->setAlignment(Qt::AlignHCenter);
    title->setHeading(true);
    column->addWidget(title);
    const QString text =
        _failureText && !_failureText->isEmpty() ? *_failureText : L10n::t(u"Please try again."_s);
    auto* detail = new KitText(text, TextStyle::body, kHostSoft, page);
    detail->setObjectName(u"meetGuestFailedText"_s);
    detail->setAlignment(Qt::AlignHCenter);
    column->addWidget(detail);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Space::md);
    buttons->addStretch(1);
    QPushButton* closeButton = KitButton::outlined(L10n::t(u"Close"_s), page);
    closeButton->setObjectName(u"meetGuestFailedCloseButton"_s);
    connect(closeButton, &QPushButton::clicked, this, &MeetGuestScreen::leave);
    buttons->addWidget(closeButton);
    QPushButton* retry = KitButton::filled(L10n::t(u"Try again"_s), page);
    retry->setObjectName(u"meetGuestTryAgain"_s);
    connect(retry, &QPushButton::clicked, this, [this] { spawn(start()); });
    buttons->addWidget(retry);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(2);
    return page;
}

QWidget* MeetGuestScreen::_callView()
{
    // Needs _media to be set, as the dock and the buttons are built around it. Only the frame is
    // made here; texts, icons and visibility come from _rebuild().
    auto* callView = new QWidget;
    auto* column = new QVBoxLayout(callView);
    column->setContentsMargins(Space::xxxl, Space::xl, Space::xxxl, Space::xl);
    column->setSpacing(Space::lg);
    column->addWidget(_header(callView));
    _banner = _lobbyBannerView(callView);
    column->addWidget(_banner);
    _stage = new QWidget(callView);
    _stage->setObjectName(u"meetGuestStage"_s);
    _stageLayout = new QVBoxLayout(_stage);
    _stageLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_stage, 1);
    column->addWidget(_controls(callView));
    _dock = new CallChatDock(_media.get(), callView, this);
    _dock->setObjectName(u"meetGuestChatDock"_s);
    connect(_dock, &CallChatDock::closeRequested, this, [this] {
        _chatOpen = false;
        _rebuild();
    });
    // The dock wraps the call view and puts the chat beside it, so it is the dock that goes into
    // the page stack.
    return _dock;
}

QWidget* MeetGuestScreen::_header(QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(u"meetGuestHeader"_s);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::lg);
    auto* close = hostCloseButton(L10n::t(u"Leave"_s), u"meetGuestLeaveHeader"_s, header);
    connect(close, &QToolButton::clicked, this, &MeetGuestScreen::leave);
    row->addWidget(close, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xs);
    // Empty for now: _rebuild() fills in the title and the line below it every time.
    _title = new KitText(QString(), TextStyle::bodyLargeBold, kHostWhite, header);
    _title->setObjectName(u"meetGuestTitle"_s);
    _title->setMaxLines(1);
    _title->setHeading(true);
    _title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    texts->addWidget(_title);
    _lineButton = new QToolButton(header);
    _lineButton->setObjectName(u"meetGuestPeople"_s);
    _lineButton->setAutoRaise(true);
    _lineButton->setCursor(Qt::PointingHandCursor);
    _lineButton->setAccessibleName(L10n::t(u"People"_s));
    auto* line = new QHBoxLayout(_lineButton);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Space::sm);
    _line = new KitText(QString(), TextStyle::label, kHostSoft, _lineButton);
    _line->setObjectName(u"meetGuestLine"_s);
    _line->setMaxLines(1);
    line->addWidget(_line);
    _peopleIcon = new AppIconView(AppIcon::group, IconSize::small, kHostSoft, _lineButton);
    KitAccessibility::setDecorative(_peopleIcon);
    line->addWidget(_peopleIcon);
    line->addStretch(1);
    connect(_lineButton, &QToolButton::clicked, this, &MeetGuestScreen::_openRoster);
    texts->addWidget(_lineButton, 0, Qt::AlignLeading);
    row->addLayout(texts, 1);

    _invite = new QToolButton(header);
    _invite->setObjectName(u"meetGuestInvite"_s);
    _invite->setCursor(Qt::PointingHandCursor);
    _invite->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _invite->setIconSize(QSize(IconSize::medium, IconSize::medium));
    connect(_invite, &QToolButton::clicked, this, [this] { spawn(openInvite()); });
    row->addWidget(_invite, 0, Qt::AlignTop);
    // Made even when nobody waits; _rebuild() hides it while the count is 0.
    _inviteBadge = new LobbyCountPip(header);
    _inviteBadge->setObjectName(u"meetGuestInviteBadge"_s);
    row->addWidget(_inviteBadge, 0, Qt::AlignVCenter);
    return header;
}

QWidget* MeetGuestScreen::_lobbyBannerView(QWidget* parent)
{
    auto* banner = new LobbyBanner(parent);
    banner->setObjectName(u"meetGuestBanner"_s);
    _bannerText = banner->text;
    connect(banner, &QAbstractButton::clicked, this, [this] { spawn(openInvite()); });
    return banner;
}

QWidget* MeetGuestScreen::_controls(QWidget* parent)
{
    const CallControlBar controls = CallControlBar::make(
        u"meetGuest"_s, L10n::t(u"Leave"_s), u"meetGuestLeave"_s, kControl, kLeaveControl, parent);
    // The handlers hold the controller this page was built for and so do not depend on _media,
    // which may be empty by the time of a click.
    const std::shared_ptr<LiveMediaController> media = _media;
    _mic = controls.mic;
    connect(_mic, &QAbstractButton::clicked, this, [media] { spawn(hostCallQuietly(media->toggleMic())); });
    _devices = controls.devices;
    connect(_devices, &QAbstractButton::clicked, this, &MeetGuestScreen::_openAudioDevices);
    _cam = controls.cam;
    connect(_cam, &QAbstractButton::clicked, this, [media] { spawn(hostCallQuietly(media->toggleCam())); });
    _share = controls.share;
    connect(_share, &QAbstractButton::clicked, this, [this] { spawn(toggleScreen()); });
    _chat = controls.chat;
    connect(_chat, &QAbstractButton::clicked, this, &MeetGuestScreen::toggleChat);
    _chatBadge = controls.chatBadge;
    connect(controls.hangUp, &QAbstractButton::clicked, this, &MeetGuestScreen::leave);
    return controls.bar;
}

QWidget* MeetGuestScreen::_grid(const QList<std::shared_ptr<RoomParticipant>>& people)
{
    auto* grid = new QWidget(_stage);
    grid->setObjectName(u"meetGuestGrid"_s);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGridSpacing);
    _gridColumns = columnsFor(int(people.size()));
    const GuestPersonTile::Naming naming = _tileNaming();
    for (int i = 0; i < people.size(); ++i) {
        auto* tile = new GuestPersonTile(people.at(i), naming, grid);
        tile->setObjectName(u"meetGuestTile"_s);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Fills row by row. With 5 people there are 3 columns, so the tile at index 4 goes to row
        // 1, column 1.
        layout->addWidget(tile, i / _gridColumns, i % _gridColumns);
    }
    // Rounds up: 5 people in 3 columns give (5 + 2) / 3 = 2 rows. Equal stretch for rows and
    // columns then keeps the tiles the same size.
    const int rows = (int(people.size()) + _gridColumns - 1) / _gridColumns;
    for (int r = 0; r < rows; ++r)
        layout->setRowStretch(r, 1);
    for (int c = 0; c < _gridColumns; ++c)
        layout->setColumnStretch(c, 1);
    return grid;
}

QWidget* MeetGuestScreen::_waitingView()
{
    auto* view = new QWidget(_stage);
    view->setObjectName(u"meetGuestWaiting"_s);
    auto* column = new QVBoxLayout(view);
    column->setSpacing(Space::lg);
    column->addStretch(1);
    auto* icon = new AppIconView(AppIcon::schedule, IconSize::large * 2, kHostSoft, view);
    KitAccessibility::setDecorative(icon);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* text = new KitText(L10n::t(u"Share the invite and admit your guest"_s), TextStyle::bodyLarge,
                             kHostWhite, view);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    QPushButton* open = KitButton::outlined(L10n::t(u"Open invite"_s), view);
    open->setObjectName(u"meetGuestOpenInvite"_s);
    open->setIcon(AppIcon::icon(AppIcon::link, QColor(Qt::white)));
    open->setStyleSheet(u"QPushButton { color: white; border: 1px solid rgba(255,255,255,0.7); "
                        "border-radius: 18px; padding: 8px 18px; background: transparent; }"_s);
    connect(open, &QPushButton::clicked, this, [this] { spawn(openInvite()); });
    column->addWidget(open, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

void MeetGuestScreen::_showStage()
{
    const bool connected = _connected();
    const QList<std::shared_ptr<RoomParticipant>> people =
        connected ? _media->participants() : QList<std::shared_ptr<RoomParticipant>>();
    const std::shared_ptr<MediaStreamTrack> shared = connected ? _media->screenShareTrack() : nullptr;
    // The order decides: without a connection nothing else counts, and a shared screen is shown
    // even when fewer than two people are listed.
    Stage stage = Stage::grid;
    if (!connected)
        stage = Stage::connecting;
    else if (shared)
        stage = Stage::presentation;
    else if (people.size() < 2)
        stage = Stage::waiting;
    // Describes what the stage is built from: its kind, the shared track and each person. The
    // object's address is included, so someone who returns as a new object under the same sid gets
    // a new tile.
    QString key = QString::number(int(stage));
    if (shared)
        key += u":"_s + QString::number(quintptr(shared.get()));
    for (const std::shared_ptr<RoomParticipant>& person : people)
        key += u"|"_s + person->sid + u"/"_s + QString::number(quintptr(person.get()));
    // Same people and same track: the tiles only refresh themselves. A microphone switched off,
    // for example, does not rebuild the stage and its video.
    if (key == _stageKey) {
        if (_stageContent)
            for (GuestPersonTile* tile : _stageContent->findChildren<GuestPersonTile*>())
                tile->refresh();
        return;
    }
    _stageKey = key;
    _stageShown = stage;
    if (_stageContent) {
        // Hidden at once because the deletion waits for the event loop, and the old content would
        // otherwise show beside the new.
        _stageContent->hide();
        _stageContent->deleteLater();
    }
    // Stays 0 for stages without a grid; _grid() sets the real number.
    _gridColumns = 0;
    switch (stage) {
    case Stage::connecting: {
        _stageContent = new QWidget(_stage);
        _stageContent->setObjectName(u"meetGuestConnecting"_s);
        auto* center = new QVBoxLayout(_stageContent);
        center->addStretch(1);
        auto* spinner = new ProgressSpinner(ProgressSpinner::kDefaultSize, _stageContent);
        spinner->setColor(kHostWhite);
        center->addWidget(spinner, 0, Qt::AlignHCenter);
        auto* text = new KitText(L10n::t(u"Connecting…"_s), TextStyle::bodyLarge, kHostSoft, _stageContent);
        text->setAlignment(Qt::AlignHCenter);
        center->addWidget(text);
        center->addStretch(1);
        break;
    }
    case Stage::presentation: {
        // The presentation makes its own person tiles through this function, with the same naming
        // as the grid, and the refresh above finds them as well.
        auto* presentation = new PresentationStage(
            shared, people,
            [naming = _tileNaming()](const std::shared_ptr<RoomParticipant>& person, QWidget* parent)
                -> QWidget* { return new GuestPersonTile(person, naming, parent); },
            L10n::t(u"Presentation"_s), false, _stage);
        presentation->setObjectName(u"meetGuestPresentation"_s);
        _stageContent = presentation;
        break;
    }
    case Stage::waiting:
        _stageContent = _waitingView();
        break;
    default:
        _stageContent = _grid(people);
        break;
    }
    _stageLayout->addWidget(_stageContent);
}

void MeetGuestScreen::_scheduleRebuild()
{
    // Several changes within one turn of the event loop lead to one rebuild.
    if (_rebuildScheduled)
        return;
    _rebuildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so a change signalled during the rebuild can ask for another.
        _rebuildScheduled = false;
        _rebuild();
    });
}

void MeetGuestScreen::_rebuild()
{
    if (_closing)
        return;
    // The page's colour follows the view shown.
    update();
    // Failure comes before the other pages, so it is shown even when a session and a controller
    // exist.
    if (_failed) {
        // Made again only when what it says changes.
        const QString kind = _media && _media->micBlocked() ? u"blocked"_s : _failureText.value_or(QString());
        // Rebuilds happen often; making the page anew each time would take the focus from its
        // buttons.
        if (!_failedPage || _failedPage->property("failure").toString() != kind) {
            if (_failedPage)
                _failedPage->deleteLater();
            _failedPage = _failedView();
            _failedPage->setProperty("failure", kind);
            _pages->addWidget(_failedPage);
        }
        _pages->setCurrentWidget(_failedPage);
        return;
    }
    // Covers the time until the session arrives and the short step between session and controller.
    if (!_session || !_media) {
        if (!_startingPage) {
            _startingPage = _startingView();
            _pages->addWidget(_startingPage);
        }
        _pages->setCurrentWidget(_startingPage);
        return;
    }
    // Built once per attempt; everything below only updates it.
    if (!_callPage) {
        _callPage = _callView();
        _pages->addWidget(_callPage);
    }
    _pages->setCurrentWidget(_callPage);

    const bool connected = _connected();
    const QString title = _session->invite.title.trimmed();
    _title->setText(title.isEmpty() ? L10n::t(u"Guest call"_s) : title);
    _line->setText(participantLine());
    _peopleIcon->setVisible(connected);
    // A tool button works out its size from its own text and icon, not from a layout placed in it,
    // so the room for the line and the icon is set by hand.
    _lineButton->setMinimumSize(_lineButton->layout()->sizeHint());

    const bool waiting = _pendingCount > 0;
    const QString inviteLabel = L10n::t(waiting ? u"Admit"_s : u"Invite"_s);
    _invite->setText(inviteLabel);
    // Assistive tools hear the count together with the action, since the pip beside the button is
    // marked as decoration.
    _invite->setAccessibleName(
        waiting ? L10n::f(u"{0} guests are waiting to join"_s, {QString::number(_pendingCount)}) + u", "_s +
                      inviteLabel
                : inviteLabel);
    _invite->setIcon(AppIcon::icon(waiting ? AppIcon::notifications : AppIcon::person, QColor(Qt::white)));
    _invite->setStyleSheet(waiting
                               ? u"QToolButton { background: #B3261E; color: white; border-radius: 16px; "
                                 "padding: 6px 12px; font-weight: 600; }"_s
                               : u"QToolButton { background: transparent; color: white; border: 1px solid "
                                 "rgba(255,255,255,0.5); border-radius: 16px; padding: 6px 12px; }"_s);
    static_cast<LobbyCountPip*>(_inviteBadge)->setCount(_pendingCount);
    _inviteBadge->setVisible(waiting);
    // Button, pip and banner all follow _pendingCount, so they appear and vanish together.
    _banner->setVisible(waiting);
    _bannerText->setText(bannerText(_pendingCount));
    _banner->setAccessibleName(bannerText(_pendingCount));

    _showStage();

    const bool micOn = _media->micOn();
    // The last flag is raised only for a microphone that is off on a working connection, so it
    // stays down while connecting, when the microphone is off anyway.
    _mic->setLook(
        mediaGlyphIcon(micOn ? MediaGlyph::microphone : MediaGlyph::microphoneOff, QColor(Qt::white)), false,
        !micOn && connected);
    _cam->setLook(
        mediaGlyphIcon(_media->camOn() ? MediaGlyph::camera : MediaGlyph::cameraOff, QColor(Qt::white)),
        false, false);
    const bool sharing = _iAmSharing();
    _share->setLook(
        mediaGlyphIcon(sharing ? MediaGlyph::stopScreenShare : MediaGlyph::screenShare, QColor(Qt::white)),
        sharing, false);
    _chat->setLook(AppIcon::icon(AppIcon::chat, QColor(Qt::white)), _chatOpen, false);
    // These need the room. The hang-up button is not among them, so the host can leave while still
    // connecting.
    for (CallRoundButton* button : {_mic, _devices, _cam, _share, _chat})
        button->setEnabled(connected);
    // While the chat is open the badge shows nothing, whatever the controller still counts as
    // unread.
    _chatBadge->setCount(_chatOpen ? 0 : _media->unreadChat());
    _dock->setOpen(_chatOpen);
}

} // namespace quorvel
