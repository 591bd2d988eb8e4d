#pragma once

#include "features/calling/call_screen_sender.h"
#include "features/guest/call_invite.h"
#include "features/guest/ui/guest_person_tile.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class AppIconView;
class CallChatBadge;
class CallChatDock;
class CallRoundButton;
class ClockTimer;
class GuestHostRepository;
class KitText;
class LiveMediaController;
class MessagingRepository;
class ProviderScope;
struct CallChatMessage;
struct RoomParticipant;

// What a host call starts from; every item may be absent.
struct MeetGuestOptions {
    // Title of an instant session.
    QString title{};
    // Invite of a scheduled or earlier call: started on the server, ended when the host leaves.
    QString scheduledInviteId{};
    // Link code of an invitation the member hosts, resumed from the server.
    QString resumeCode{};
    // A session the caller already holds, taken over by the first start.
    std::optional<HostSession> presetSession{};
};

// The member's page while hosting a call with outside guests: it gets a host session from the server,
// joins the call's media room as its host with the microphone on, opens the invitation sheet once,
// watches the lobby and rings when a guest knocks, shows the people or a shared screen, offers the
// microphone, audio devices, camera, screen sharing and the in-call chat (kept in a chat thread), lets
// the host mute people and answer guests' requests to share their screen, and leaves. Going back
// leaves.
class MeetGuestScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kConnectWatchdog{40};
    static constexpr std::chrono::seconds kLobbyPoll{3};
    static constexpr std::chrono::seconds kRingFor{6};
    static constexpr const char* kNoCallId = "00000000-0000-0000-0000-000000000000";
    static constexpr int kGridSpacing = 10;
    static constexpr double kTileAspect = 0.82;
    static constexpr int kControl = 52;
    static constexpr int kLeaveControl = 64;

    // What the stage shows.
    enum class Stage { none, connecting, waiting, grid, presentation };

    MeetGuestScreen(ProviderScope& scope, MeetGuestOptions options = {}, QWidget* parent = nullptr);
    ~MeetGuestScreen() override;

    const MeetGuestOptions& options() const { return _options; }
    const QString& resumeCode() const { return _options.resumeCode; }
    // The session the page was opened with (kept after the first start took it over).
    const std::optional<HostSession>& presetSession() const { return _options.presetSession; }
    const std::optional<HostSession>& session() const { return _session; }
    LiveMediaController* media() const { return _media.get(); }
    CallScreenSender* sender() const { return _sender; }
    bool failed() const { return _failed; }
    const std::optional<QString>& failureText() const { return _failureText; }
    bool leaving() const { return _leaving; }
    bool chatOpen() const { return _chatOpen; }
    bool sheetOpen() const { return _sheetOpen; }
    bool requestDialogOpen() const { return _requestDialogOpen; }
    int pendingCount() const { return _pendingCount; }
    const std::optional<QString>& chatThreadId() const { return _chatThreadId; }
    Stage stage() const { return _stageShown; }
    // The count beside "Admit"; empty while no guest waits.
    QString badgeText() const;
    // Columns of the people grid now shown; 0 when there is none.
    int gridColumns() const { return _gridColumns; }
    // "{0} on the call" from two people, else "Waiting for your guest…".
    QString participantLine() const;
    // The lobby banner's text for this many waiting guests.
    static QString bannerText(int waiting);
    // 2 columns for two to four people, 3 from five (1 for one).
    static int columnsFor(int count);
    // The chat thread's title: the invitation's, else the page's title, else "Guest call".
    QString callTitle() const;

    // Gets a session and joins its room, after tearing down an earlier attempt ("Try again").
    QCoro::Task<> start();
    // Leaves once: the lobby watch and the ring stop, a scheduled call is ended on the server, the room
    // is left in the background and the page closes.
    void leave();
    QCoro::Task<> toggleScreen();
    void toggleChat();
    // Opens the invitation sheet for the session's invitation; completes when it closes.
    QCoro::Task<> openInvite();
    // The roster's mute: the server is asked and the participant is told.
    void muteParticipant(const QString& identity);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> _connect(HostSession session);
    void _teardown();
    void _onWatchdog();
    void _onMedia();
    bool _connected() const;
    bool _shown() const;
    bool _iAmSharing() const;
    void _promptInviteOnce();
    void _startLobbyWatch(const QString& inviteId);
    QCoro::Task<> _pullLobby(QString inviteId);
    void _alertLobby();
    void _stopRing();
    QCoro::Task<> _onShareSignal(QJsonObject message, QString identity);
    QCoro::Task<> _persistCallMessage(CallChatMessage line);
    void _openRoster();
    void _openAudioDevices();
    GuestPersonTile::Naming _tileNaming() const;

    void _scheduleRebuild();
    void _rebuild();
    void _showStage();
    QWidget* _startingView();
    QWidget* _failedView();
    QWidget* _callView();
    QWidget* _header(QWidget* parent);
    QWidget* _lobbyBannerView(QWidget* parent);
    QWidget* _controls(QWidget* parent);
    QWidget* _grid(const QList<std::shared_ptr<RoomParticipant>>& people);
    QWidget* _waitingView();

    ProviderScope& _scope;
    MeetGuestOptions _options;
    std::shared_ptr<GuestHostRepository> _hosts;
    std::shared_ptr<MessagingRepository> _messages;

    std::optional<HostSession> _preset;
    std::optional<HostSession> _session;
    std::shared_ptr<LiveMediaController> _media;
    QPointer<CallScreenSender> _sender;
    bool _failed = false;
    std::optional<QString> _failureText;
    bool _leaving = false;
    // The room's leave was started (by leaving, or after a connection came too late).
    bool _roomLeft = false;
    bool _closing = false;
    bool _micRepublished = false;
    bool _invitePrompted = false;
    bool _chatOpen = false;
    bool _togglingScreen = false;
    bool _sheetOpen = false;
    bool _requestDialogOpen = false;
    bool _lobbyPrimed = false;
    int _pendingCount = 0;
    QSet<QString> _seenTickets;
    // Grows with every start, so that the steps of an earlier attempt leave a newer one alone.
    quint64 _attempt = 0;
    // The chat thread, made at the first line and kept for the life of the page.
    std::optional<QString> _chatThreadId;
    bool _creatingThread = false;
    // Lines not yet written to the thread, in the order they came; a failed creation keeps them for
    // the next one.
    QList<CallChatMessage> _unkeptLines;

    ClockTimer* _watchdog;
    ClockTimer* _lobbyTimer;
    ClockTimer* _ringTimer;
    QString _lobbyInviteId;

    bool _rebuildScheduled = false;
    QStackedLayout* _pages;
    QWidget* _startingPage = nullptr;
    QWidget* _failedPage = nullptr;
    QWidget* _callPage = nullptr;
    CallChatDock* _dock = nullptr;
    KitText* _title = nullptr;
    KitText* _line = nullptr;
    AppIconView* _peopleIcon = nullptr;
    QToolButton* _lineButton = nullptr;
    QToolButton* _invite = nullptr;
    QWidget* _inviteBadge = nullptr;
    QWidget* _banner = nullptr;
    KitText* _bannerText = nullptr;
    QWidget* _stage = nullptr;
    QVBoxLayout* _stageLayout = nullptr;
    QWidget* _stageContent = nullptr;
    QString _stageKey;
    Stage _stageShown = Stage::none;
    int _gridColumns = 0;
    CallRoundButton* _mic = nullptr;
    CallRoundButton* _devices = nullptr;
    CallRoundButton* _cam = nullptr;
    CallRoundButton* _share = nullptr;
    CallRoundButton* _chat = nullptr;
    CallChatBadge* _chatBadge = nullptr;
};

} // namespace quorvel
