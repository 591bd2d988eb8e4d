/*
 * Runs a guest's side of a call from admission to goodbye. The constructor wraps the admission's
 * token in a LiveMediaController, builds the live view and starts both the watchdog and _join;
 * afterwards the controller's changed signal reaches _onMedia, which queues one _rebuild. _rebuild
 * alone picks the page shown: the thanks view once _ended, the failure view once _failed, else the
 * call with its stage, controls and chat dock. _roomLeft records that a guestCallLeave has taken
 * over the controller's end; leave(), _join and the destructor go by it so that the controller is
 * not disposed twice.
 */
#include "features/guest/ui/guest_call_screen.h"

#include "core/l10n/composed_text.h"
#include "core/l10n/l10n.h"
#include "core/platform/platform_registry.h"
#include "core/platform/url_launcher.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_card.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/guest/ui/guest_person_tile.h"
#include "features/media/call_media_platform.h"
#include "features/media/media_providers.h"
#include "features/media/room_data_messages.h"
#include "features/media/ui/call_audio_devices_sheet.h"
#include "features/media/ui/call_chat_dock.h"
#include "features/media/ui/call_roster_sheet.h"
#include "features/media/ui/media_glyphs.h"
#include "features/media/ui/mic_blocked_view.h"
#include "features/media/ui/presentation_stage.h"
#include "features/media/video_meeting_repository.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr QRgb kGuestStage = 0xFF0F172A;
constexpr QRgb kGuestControlIdle = 0xFF3F3F46;
const auto kGuestWhite = [] { return QColor(Qt::white); };
const auto kGuestSoft = [] { return QColor(255, 255, 255, 190); };

// Runs one of the controller's operations, keeping the controller alive until it ends even when the
// page goes first; its failures are not the guest's concern.
QCoro::Task<> guestCallQuietly(std::shared_ptr<LiveMediaController> media,
                               QCoro::Task<> (LiveMediaController::*operation)())
{
    try {
        // Failures end here, so the task completes normally either way: _join can await it and
        // still rebuild, and the button handlers can spawn it without handling errors.
        co_await (media.get()->*operation)();
    } catch (...) {
    }
}

// Leaves the room, then lets the controller go.
QCoro::Task<> guestCallLeave(std::shared_ptr<LiveMediaController> media)
{
    try {
        co_await media->leave();
    } catch (...) {
    }
    // Reached after a failed leave too, since the catch above swallows the error; the controller
    // is disposed here only once leaving has finished.
    media->dispose();
}

// A pill on the dark header: the guest's name and "External".
class GuestNamePill : public QWidget {
public:
    GuestNamePill(const QString& text, QWidget* parent) : QWidget(parent), _text(text)
    {
        setObjectName(u"guestCallName"_s);
        setAccessibleName(text);
        QFont f = font();
        f.setPixelSize(int(FontSize::label));
        f.setBold(true);
        setFont(f);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics m(font());
        return {m.horizontalAdvance(_text) + 2 * Space::lg, m.height() + 2 * Space::sm};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 36));
        p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    QString _text;
};

} // namespace

// A round control of the guest's bar: grey, red for danger, the accent colour while active.
class GuestCallButton : public QAbstractButton {
public:
    GuestCallButton(const QString& label, int side, int iconSide, QWidget* parent)
        : QAbstractButton(parent)
        , _iconSide(iconSide)
    {
        setFixedSize(side, side);
        setToolTip(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    void setLook(const QIcon& icon, bool active, bool danger)
    {
        setIcon(icon);
        _active = active;
        _danger = danger;
        update();
    }
    bool isActive() const { return _active; }
    bool isDanger() const { return _danger; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Danger outranks active, and active outranks idle. Pressed is tested before hovered,
        // because the pointer is normally over the button while it is down and the hover tint
        // would hide the press.
        QColor colour = _danger   ? QColor(KitPalette::kRed)
                        : _active ? KitPalette::current().primary
                                  : QColor(kGuestControlIdle);
        if (isDown())
            colour = colour.darker(115);
        else if (underMouse())
            colour = colour.lighter(112);
        painter.setPen(hasFocus() ? QPen(Qt::white, 2) : Qt::NoPen);
        painter.setBrush(colour);
        // Inset by one pixel: half of the two-pixel focus ring lies outside the ellipse and would
        // otherwise be cut off at the widget's edge.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        icon().paint(&painter,
                     QRect((width() - _iconSide) / 2, (height() - _iconSide) / 2, _iconSide, _iconSide));
    }

private:
    int _iconSide;
    bool _active = false;
    bool _danger = false;
};

// The order matters: the controller exists before the dock that takes it, and the widgets _rebuild
// touches exist before _join starts, because a connect that ends at once can reach _rebuild before
// this constructor is done.
GuestCallScreen::GuestCallScreen(ProviderScope& scope, GuestCallParams params, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _params(std::move(params))
{
    setObjectName(u"guestCallScreen"_s);
    setAccessibleName(L10n::t(u"Call"_s));
    const LiveMediaController::Platform platform = scope.read(callMediaPlatformProvider);
    // The watchdog runs on the clock that the controller's platform carries, so a clock supplied
    // there drives the connection timeout too; without one the system clock is used.
    Clock& clock = platform.clock ? *platform.clock : Clock::system();
    // The admission carries the token: nothing is asked of the organisation's server.
    LiveMediaController::Options options;
    options.chatEnabled = true;
    const VideoTokenInfo token{
        .url = _params.url, .token = _params.token, .roomName = _params.roomName, .transcriptEnabled = false};
    // The coroutine reads the token from the lambda's capture, so the lambda stored in the options
    // has to outlive the task it returns.
    options.tokenFetcher = [token]() -> QCoro::Task<std::optional<VideoTokenInfo>> { co_return token; };
    _media = std::make_shared<LiveMediaController>(QString::fromLatin1(kNoCallId),
                                                   scope.read(videoMeetingRepositoryProvider),
                                                   std::move(options), platform);
    connect(_media.get(), &LiveMediaController::changed, this, &GuestCallScreen::_onMedia);
    _media->onMutedByHost = [] {
        rootScaffoldMessengerKey.showMessage(L10n::t(u"You were muted by the host."_s));
    };

    _watchdog = clock.createTimer(this);
    _watchdog->setSingleShot(true);
    connect(_watchdog, &ClockTimer::timeout, this, &GuestCallScreen::_onWatchdog);

    _pages = new QStackedLayout(this);
    _pages->setContentsMargins(0, 0, 0, 0);
    auto* callView = new QWidget(this);
    auto* column = new QVBoxLayout(callView);
    column->setContentsMargins(Space::xxxl, Space::xl, Space::xxxl, Space::xl);
    column->setSpacing(Space::lg);
    column->addWidget(_header());
    _stage = new QWidget(callView);
    _stage->setObjectName(u"guestCallStage"_s);
    _stageLayout = new QVBoxLayout(_stage);
    _stageLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_stage, 1);
    column->addWidget(_controls());
    _dock = new CallChatDock(_media.get(), callView, this);
    _dock->setObjectName(u"guestCallChatDock"_s);
    // Closing from inside the dock goes through the same flag as the chat button; _rebuild then
    // closes the dock, clears the button's accent and brings the unread badge back.
    connect(_dock, &CallChatDock::closeRequested, this, [this] {
        _chatOpen = false;
        _rebuild();
    });
    _pages->addWidget(_dock);

    // Started before _join, which stops it: the other way round, a connect that ends at once would
    // leave the timer running.
    _watchdog->start(kConnectWatchdog);
    spawn(_join(this, _media));
    _rebuild();
}

GuestCallScreen::~GuestCallScreen()
{
    // A QPointer to the page still holds while this destructor runs, so _join tests _closing
    // beside it.
    _closing = true;
    _watchdog->stop();
    // The controller can outlive the page inside a guestCallLeave task, so its ties to the page
    // are cut: the signal by disconnect, and the mute callback, which is no signal connection and
    // survives disconnect, by clearing it separately.
    _media->disconnect(this);
    _media->onMutedByHost = nullptr;
    // A leave under way lets the controller go once it has left.
    if (!_roomLeft)
        _media->dispose();
}

// One person gets one column, two to four get two, five or more get three: five people make rows
// of three and two. The result is at least 1 even for a count of 0, so _grid can divide by it.
int GuestCallScreen::columnsFor(int count)
{
    if (count <= 1)
        return 1;
    return count <= 4 ? 2 : 3;
}

bool GuestCallScreen::_connected() const
{
    return _media->state() == LiveMediaState::connected && _media->room() != nullptr;
}

QString GuestCallScreen::statusText() const
{
    if (!_connected())
        return L10n::t(u"Connecting…"_s);
    const int count = _media->participantCount();
    if (count >= 2)
        return L10n::f(u"{0} in the call"_s, {QString::number(count)});
    return L10n::t(u"Connected — waiting for others"_s);
}

// Works on a guarded pointer to the page and its own share of the controller, because the page can
// be destroyed while connect or toggleMic is suspended. The first check after connect covers a
// page that is gone, the next ones a guest who has left, a view that has already failed or ended,
// and a connect that did not lead into the room; past them the microphone is switched on.
QCoro::Task<> GuestCallScreen::_join(QPointer<GuestCallScreen> page,
                                     std::shared_ptr<LiveMediaController> media)
{
    bool refused = false;
    try {
        co_await media->connect();
    } catch (...) {
        // A refused microphone: the blocked view shows now rather than after the watchdog.
        refused = true;
    }
    if (!page || page->_closing)
        co_return;
    // Stopped before the other checks, so that a finished connect leaves no timer to mark a
    // failure later.
    page->_watchdog->stop();
    if (page->_leaving)
        co_return;
    if (page->_failed || page->_ended) {
        // Connected only after the watchdog gave up: the failure view stays, and the room is left.
        if (page->_connected()) {
            // Set before the spawn, so that a later Close press in the failure view, or the
            // destructor, neither leaves again nor disposes a controller in use.
            page->_roomLeft = true;
            spawn(guestCallLeave(media));
        }
        co_return;
    }
    // A connect that returns without throwing but leaves no connection counts as a failure too.
    if (refused || !page->_connected()) {
        page->_failed = true;
        page->_rebuild();
        co_return;
    }
    // The controller comes out of connect with the microphone off.
    co_await guestCallQuietly(media, &LiveMediaController::toggleMic);
    // Checked again, because the page may have gone while the microphone was being switched on.
    if (page && !page->_closing)
        page->_rebuild();
}

// Marks the attempt as failed but does not cancel it; a connection that still comes through is
// dealt with in _join, which then leaves the room behind the failure view. A timeout that arrives
// after the guest connected or left changes nothing.
void GuestCallScreen::_onWatchdog()
{
    if (_closing || _connected() || _leaving)
        return;
    _failed = true;
    _rebuild();
}

void GuestCallScreen::_onMedia()
{
    // A failure before the first connection is left to _join and the watchdog, which show the
    // failure view. After the guest's own leave() a lost room is expected and is not shown as an
    // ended call.
    if (_media->state() == LiveMediaState::failed && _media->everConnected() && !_leaving && !_ended) {
        // The host ended the call, or the room was lost after the guest was in.
        _ended = true;
        _scheduleRebuild();
        return;
    }
    // Runs once per page, when the count first passes 1. The flag is set before the spawn, so a
    // change signalled during the republishing does not start another.
    if (!_othersSeen && _media->participantCount() > 1) {
        _othersSeen = true;
        if (_media->micOn())
            spawn(guestCallQuietly(_media, &LiveMediaController::republishMic));
    }
    if (!_closing)
        _scheduleRebuild();
}

void GuestCallScreen::toggleChat()
{
    _chatOpen = !_chatOpen;
    if (_chatOpen)
        _media->markChatRead();
    _rebuild();
}

// Hang-up, the Close buttons, Escape and the mouse's back button all end here, so it may be called
// more than once; _leaving lets the first call through and drops the rest.
void GuestCallScreen::leave()
{
    if (_leaving)
        return;
    _leaving = true;
    _watchdog->stop();
    // _join may already have left a room that connected late. The flag goes up before the page is
    // popped, so a destructor that runs because of the pop does not dispose the controller in the
    // middle of leaving.
    if (!_roomLeft) {
        _roomLeft = true;
        spawn(guestCallLeave(_media));
    }
    // Popping comes last, with no member touched after it, as the page may go with the pop.
    // Without a navigator, or with nothing to pop back to, the page stays.
    PageNavigator* navigator = PageNavigator::of(this);
    if (navigator && navigator->canPop())
        navigator->pop();
}

void GuestCallScreen::_openRoster()
{
    if (!_connected())
        return;
    showCallRoster(this, _media.get(), CallRosterOptions{});
}

void GuestCallScreen::_openAudioDevices()
{
    // The lambda captures nothing and takes the page as a parameter: the lambda object dies at the
    // end of this statement, while parameters are kept in the coroutine's frame until it ends. A
    // capture would be read from a dead object after the first suspension.
    spawn([](QPointer<GuestCallScreen> page) -> QCoro::Task<> {
        if (page)
            co_await showCallAudioDevices(page, page->_media.get());
    }(this));
}

void GuestCallScreen::_openPage(const char* address)
{
    // With no launcher registered, or when the launch fails, nothing happens and the guest sees no
    // message.
    spawn([](QUrl url) -> QCoro::Task<> {
        try {
            if (const auto launcher = PlatformRegistry::instance().get<UrlLauncher>())
                co_await launcher->launchUrl(url);
        } catch (...) {
        }
    }(QUrl(QString::fromLatin1(address))));
}

void GuestCallScreen::keyPressEvent(QKeyEvent* event)
{
    // Accepting the event and returning keeps it from the parent widgets, so one press is not
    // handled again there.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

void GuestCallScreen::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton) {
        event->accept();
        leave();
        return;
    }
    QWidget::mousePressEvent(event);
}

void GuestCallScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The thank-you view and the blocked-microphone view are drawn in the theme's colours, on its page.
    const bool themed = _ended || (_failed && _media->micBlocked());
    painter.fillRect(rect(), themed ? KitPalette::theme().pageBackground : QColor(kGuestStage));
}

// --- layout ---------------------------------------------------------------------------------------------

QWidget* GuestCallScreen::_header()
{
    auto* header = new QWidget(this);
    header->setObjectName(u"guestCallHeader"_s);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::md);
    auto* shield = new AppIconView(AppIcon::shieldCheck, IconSize::large, kGuestSoft, header);
    KitAccessibility::setDecorative(shield);
    row->addWidget(shield);
    _statusButton = new QToolButton(header);
    _statusButton->setObjectName(u"guestCallStatusRow"_s);
    _statusButton->setAutoRaise(true);
    _statusButton->setCursor(Qt::PointingHandCursor);
    _statusButton->setAccessibleName(L10n::t(u"People"_s));
    auto* status = new QHBoxLayout(_statusButton);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(Space::sm);
    _status = new KitText(QString(), TextStyle::labelSemibold, kGuestWhite, _statusButton);
    _status->setObjectName(u"guestCallStatus"_s);
    _status->setMaxLines(1);
    status->addWidget(_status);
    _peopleIcon = new AppIconView(AppIcon::group, IconSize::small, kGuestSoft, _statusButton);
    KitAccessibility::setDecorative(_peopleIcon);
    status->addWidget(_peopleIcon);
    connect(_statusButton, &QToolButton::clicked, this, &GuestCallScreen::_openRoster);
    row->addWidget(_statusButton);
    row->addStretch(1);
    row->addWidget(new GuestNamePill(
        ComposedText::join({_params.displayName, L10n::t(u"External"_s)}, u" · "_s), header));
    return header;
}

// Builds the bar once. The microphone, camera and chat buttons are kept as members and get their
// look in _rebuild; the devices and hang-up buttons never change and are dressed here.
QWidget* GuestCallScreen::_controls()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(u"guestCallControls"_s);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::xl);
    row->addStretch(1);
    _mic = new GuestCallButton(L10n::t(u"Microphone"_s), kControl, kControlIcon, bar);
    _mic->setObjectName(u"guestCallMic"_s);
    // The handler changes no icon itself: _rebuild reads micOn(), so the button shows the
    // controller's state and not the click, even when the toggle fails.
    connect(_mic, &QAbstractButton::clicked, this,
            [this] { spawn(guestCallQuietly(_media, &LiveMediaController::toggleMic)); });
    row->addWidget(_mic);
    auto* devices = new GuestCallButton(L10n::t(u"Audio devices"_s), kControl, kControlIcon, bar);
    devices->setObjectName(u"guestCallDevices"_s);
    devices->setLook(AppIcon::icon(AppIcon::tune, QColor(Qt::white)), false, false);
    connect(devices, &QAbstractButton::clicked, this, &GuestCallScreen::_openAudioDevices);
    row->addWidget(devices);
    _cam = new GuestCallButton(L10n::t(u"Camera"_s), kControl, kControlIcon, bar);
    _cam->setObjectName(u"guestCallCam"_s);
    connect(_cam, &QAbstractButton::clicked, this,
            [this] { spawn(guestCallQuietly(_media, &LiveMediaController::toggleCam)); });
    row->addWidget(_cam);
    _chat = new GuestCallButton(L10n::t(u"Chat"_s), kControl, kControlIcon, bar);
    _chat->setObjectName(u"guestCallChat"_s);
    connect(_chat, &QAbstractButton::clicked, this, &GuestCallScreen::toggleChat);
    _chatBadge = new CallChatBadge(_chat, bar);
    row->addWidget(_chatBadge);
    auto* hangUp = new GuestCallButton(L10n::t(u"Leave call"_s), kHangUp, kHangUpIcon, bar);
    hangUp->setObjectName(u"guestCallHangUp"_s);
    hangUp->setLook(mediaGlyphIcon(MediaGlyph::hangUp, QColor(Qt::white)), false, true);
    connect(hangUp, &QAbstractButton::clicked, this, &GuestCallScreen::leave);
    row->addWidget(hangUp);
    row->addStretch(1);
    return bar;
}

QWidget* GuestCallScreen::_failedView()
{
    // The choice is made once, since _rebuild keeps the page it gets. paintEvent tests
    // micBlocked() too, so that the background suits the view.
    if (_media->micBlocked()) {
        MicBlockedView::Options options;
        options.rejoin = true;
        auto* blocked = new MicBlockedView(options, this);
        blocked->setObjectName(u"guestCallMicBlocked"_s);
        connect(blocked, &MicBlockedView::closeRequested, this, &GuestCallScreen::leave);
        return blocked;
    }
    auto* page = new QWidget(this);
    page->setObjectName(u"guestCallFailed"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(Space::xxxl, Space::xxxl, Space::xxxl, Space::xxxl);
    column->setSpacing(Space::lg);
    column->addStretch(1);
    auto* icon = new AppIconView(AppIcon::wifiOff, IconSize::medium * 3, kGuestSoft, page);
    KitAccessibility::setDecorative(icon);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title =
        new KitText(L10n::t(u"Couldn’t connect to the call"_s), TextStyle::titleBold, kGuestWhite, page);
    title->setAlignment(Qt::AlignHCenter);
    title->setHeading(true);
    column->addWidget(title);
    auto* detail = new KitText(
        L10n::t(u"The call may have ended, or the connection dropped. Please try the code again."_s),
        TextStyle::body, kGuestSoft, page);
    detail->setAlignment(Qt::AlignHCenter);
    column->addWidget(detail);
    QPushButton* close = KitButton::filled(L10n::t(u"Close"_s), page);
    close->setObjectName(u"guestCallFailedClose"_s);
    connect(close, &QPushButton::clicked, this, &GuestCallScreen::leave);
    column->addWidget(close, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget* GuestCallScreen::_thanksView()
{
    auto* page = new QWidget(this);
    page->setObjectName(u"guestCallThanks"_s);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    // The content scrolls, so the promotion and the Close button stay reachable in a low window.
    auto* scroll = new KitScrollArea(page);
    outer->addWidget(scroll);
    auto* content =
        new CenteredColumn(kThanksMaxWidth, QMargins(Space::xxxl, Space::section, Space::xxxl, Space::xxxl));
    scroll->setContent(content);
    QVBoxLayout* column = content->column();
    QWidget* host = content->host();
    column->setSpacing(Space::md);
    // Centred in a tall window: the rows keep together rather than spreading over its height.
    column->addStretch(1);
    column->addWidget(new AppIconView(AppIcon::checkCircle, IconSize::large * 3, &KitPalette::success, host),
                      0, Qt::AlignHCenter);
    auto* thanks = new KitText(L10n::t(u"Thanks for joining"_s), TextStyle::titleLargeBold,
                               &KitPalette::currentTitle, host);
    thanks->setAlignment(Qt::AlignHCenter);
    thanks->setHeading(true);
    column->addWidget(thanks);
    auto* over =
        new KitText(L10n::t(u"The call has ended."_s), TextStyle::body, &KitPalette::mutedText, host);
    over->setAlignment(Qt::AlignHCenter);
    column->addWidget(over);
    column->addSpacing(Space::xl);

    auto* card = new KitCard(u"guestCallPromo"_s, host);
    auto* promo = new QVBoxLayout(card);
    promo->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    promo->setSpacing(Space::md);
    promo->addWidget(new KitText(
        L10n::t(u"DISCOVER QUORVEL"_s), TextStyle::sectionCaps,
        [] { return KitPalette::textTone(KitPalette::current().primary); }, card));
    auto* pitch = new KitText(L10n::t(u"Run every meeting, on your terms."_s), TextStyle::titleBold,
                              &KitPalette::currentTitle, card);
    pitch->setHeading(true);
    promo->addWidget(pitch);
    promo->addWidget(
        new KitText(L10n::t(u"A secure, self-hosted smart meeting platform for any organization — "
                            u"with locally-run AI, so nothing leaves your own infrastructure."_s),
                    TextStyle::body, &KitPalette::mutedText, card));
    auto* chips = new QGridLayout;
    chips->setSpacing(Space::sm);
    const QStringList chipTexts{u"100% on-premises"_s,          u"Local AI"_s,
                                u"Self-hosted audio & video"_s, u"Qualified e-signature"_s,
                                u"Arabic & English"_s,          u"Full audit trail"_s};
    // Two chips to a row: index 3 lands in row 1, column 1, and the six texts fill three rows.
    for (int i = 0; i < chipTexts.size(); ++i) {
        auto* chip = new KitText(L10n::t(chipTexts.at(i)), TextStyle::captionSemibold,
                                 &KitPalette::currentTitle, card);
        chip->setObjectName(u"guestCallChip"_s);
        chips->addWidget(chip, i / 2, i % 2);
    }
    promo->addLayout(chips);
    QPushButton* demo = KitButton::filled(L10n::t(u"Request a demo"_s), card);
    demo->setObjectName(u"guestCallRequestDemo"_s);
    connect(demo, &QPushButton::clicked, this, [] { _openPage(kRequestDemoUrl); });
    promo->addWidget(demo);
    QPushButton* all = KitButton::outlined(L10n::t(u"See all capabilities"_s), card);
    all->setObjectName(u"guestCallCapabilities"_s);
    connect(all, &QPushButton::clicked, this, [] { _openPage(kCapabilitiesUrl); });
    promo->addWidget(all);
    column->addWidget(card);
    QPushButton* close = KitButton::text(L10n::t(u"Close"_s), host);
    close->setObjectName(u"guestCallThanksClose"_s);
    connect(close, &QPushButton::clicked, this, &GuestCallScreen::leave);
    column->addWidget(close, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget* GuestCallScreen::_grid(const QList<std::shared_ptr<RoomParticipant>>& people)
{
    auto* grid = new QWidget(_stage);
    grid->setObjectName(u"guestCallGrid"_s);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGridSpacing);
    _gridColumns = columnsFor(int(people.size()));
    for (int i = 0; i < people.size(); ++i) {
        auto* tile = new GuestPersonTile(people.at(i), _tileNaming(), grid);
        tile->setObjectName(u"guestCallTile"_s);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        tile->setMinimumSize(int(kTileMinHeight * kTileAspect), kTileMinHeight);
        // Filled row by row: with five people and three columns, index 4 goes to row 1, column 1.
        layout->addWidget(tile, i / _gridColumns, i % _gridColumns);
    }
    return grid;
}

void GuestCallScreen::_showStage()
{
    const bool connected = _connected();
    const QList<std::shared_ptr<RoomParticipant>> people =
        connected ? _media->participants() : QList<std::shared_ptr<RoomParticipant>>();
    const std::shared_ptr<MediaStreamTrack> shared = connected ? _media->screenShareTrack() : nullptr;
    // The key sums up what the stage shows. While it stays the same the widgets are kept and the
    // tiles only refreshed, which spares a rebuild at each signalled change; a new key replaces
    // the whole content.
    QString key = !connected         ? u"connecting"_s
                  : shared           ? u"share:%1"_s.arg(quintptr(shared.get()))
                  : people.isEmpty() ? u"empty"_s
                                     : u"grid"_s;
    // Both the sid and the object's address go in: someone who comes back as a new object under
    // the same sid changes the key, so no tile is left on the old object. Two people give
    // "grid|sid1/addr1|sid2/addr2", and a different order counts as a change as well.
    for (const std::shared_ptr<RoomParticipant>& person : people)
        key += u"|"_s + person->sid + u"/"_s + QString::number(quintptr(person.get()));
    if (key == _stageKey) {
        if (_stageContent)
            for (GuestPersonTile* tile : _stageContent->findChildren<GuestPersonTile*>())
                tile->refresh();
        return;
    }
    _stageKey = key;
    // Hidden at once so that it takes no room beside its successor, but deleted later, as one of
    // its own widgets may still be handling the event that led here.
    if (_stageContent) {
        _stageContent->hide();
        _stageContent->deleteLater();
    }
    _gridColumns = 0;
    if (!connected) {
        _stageContent = new QWidget(_stage);
        _stageContent->setObjectName(u"guestCallConnecting"_s);
        auto* center = new QVBoxLayout(_stageContent);
        auto* spinner = new ProgressSpinner(ProgressSpinner::kDefaultSize, _stageContent);
        spinner->setColor(kGuestWhite);
        center->addWidget(spinner, 0, Qt::AlignCenter);
    } else if (shared) {
        // The factory captures the naming by value and not the screen, so it does not depend on
        // the page when the stage makes a tile.
        auto* stage = new PresentationStage(
            shared, people,
            [naming = _tileNaming()](const std::shared_ptr<RoomParticipant>& person, QWidget* parent)
                -> QWidget* { return new GuestPersonTile(person, naming, parent); },
            L10n::t(u"Presentation"_s), false, _stage);
        stage->setObjectName(u"guestCallPresentation"_s);
        _stageContent = stage;
    } else if (people.isEmpty()) {
        _stageContent = new QWidget(_stage);
        _stageContent->setObjectName(u"guestCallAlone"_s);
        auto* center = new QVBoxLayout(_stageContent);
        center->addStretch(1);
        auto* icon = new AppIconView(AppIcon::group, IconSize::large * 2, kGuestSoft, _stageContent);
        KitAccessibility::setDecorative(icon);
        center->addWidget(icon, 0, Qt::AlignHCenter);
        auto* text = new KitText(L10n::t(u"You’re in. Waiting for others to join…"_s), TextStyle::bodyLarge,
                                 kGuestWhite, _stageContent);
        text->setAlignment(Qt::AlignHCenter);
        center->addWidget(text);
        center->addStretch(1);
    } else {
        _stageContent = _grid(people);
    }
    _stageLayout->addWidget(_stageContent);
}

GuestPersonTile::Naming GuestCallScreen::_tileNaming() const
{
    return {.localFallback = _params.displayName, .markLocal = true};
}

void GuestCallScreen::_scheduleRebuild()
{
    // A burst of changes queues one rebuild, run from the event loop and not from inside the
    // controller's signal. Qt drops the shot if the page is destroyed first. The flag is cleared
    // before _rebuild, so a change signalled during it queues another.
    if (_rebuildScheduled)
        return;
    _rebuildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        _rebuildScheduled = false;
        _rebuild();
    });
}

// Ended outranks failed, and failed outranks the live call. The two end pages are built on first
// need and then reused, since repeated change signals can come back here; while either shows, the
// call view is not updated.
void GuestCallScreen::_rebuild()
{
    if (_ended) {
        if (!_thanksPage) {
            _thanksPage = _thanksView();
            _pages->addWidget(_thanksPage);
        }
        _pages->setCurrentWidget(_thanksPage);
        // paintEvent picks the background from _ended and _failed, so the whole page is repainted
        // after the switch.
        update();
        return;
    }
    if (_failed) {
        if (!_failedPage) {
            _failedPage = _failedView();
            _pages->addWidget(_failedPage);
        }
        _pages->setCurrentWidget(_failedPage);
        update();
        return;
    }
    _pages->setCurrentWidget(_dock);
    const bool connected = _connected();
    _status->setText(statusText());
    // The button has no text or icon of its own to size by; its content is an inner layout whose
    // size changes with the status text, so the minimum follows it at each rebuild.
    _statusButton->setMinimumSize(_statusButton->layout()->sizeHint());
    _peopleIcon->setVisible(connected);
    _showStage();
    const bool micOn = _media->micOn();
    _mic->setLook(
        mediaGlyphIcon(micOn ? MediaGlyph::microphone : MediaGlyph::microphoneOff, QColor(Qt::white)), false,
        !micOn);
    _cam->setLook(
        mediaGlyphIcon(_media->camOn() ? MediaGlyph::camera : MediaGlyph::cameraOff, QColor(Qt::white)),
        false, false);
    _chat->setLook(AppIcon::icon(AppIcon::chat, QColor(Qt::white)), _chatOpen, false);
    // An open chat shows no badge, whatever the controller counts meanwhile.
    _chatBadge->setCount(_chatOpen ? 0 : _media->unreadChat());
    _dock->setOpen(_chatOpen);
}

} // namespace quorvel
