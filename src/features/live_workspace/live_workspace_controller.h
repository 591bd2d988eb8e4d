#pragma once

#include "core/pack/agenda_nav_item.h"
#include "features/live/live_agenda_item.h"
#include "features/live/live_device.h"
#include "features/live_workspace/live_event.h"
#include "features/live_workspace/live_vote_feed.h"
#include "features/live_workspace/live_workspace_state.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class AudioMeetingService;
class Clock;
class LiveMediaController;
class LiveRepository;
class ScreenShareController;
struct ScreenShareCandidate;
class ProviderScope;
class WakeLock;

// What a live workspace shows, by the state of its meeting for the user.
enum class LiveWorkspacePhase { loading, failed, refused, waiting, live, ended };

// The status chip's tone; the screen maps it to a colour.
enum class LiveStatusTone { pending, ended, live };

struct LiveStatusChip {
    bool busy = false;
    LiveStatusTone tone = LiveStatusTone::pending;
    QString label; // translated
};

// What the back gesture leads to.
enum class LiveBackAction { leaveFullscreen, closeChat, confirmLeave, hostChoice, leaveNow };

// The host's answer in the leave dialog.
enum class LiveHostLeaveChoice { assign, leave, end, stay };

// The pieces of the platform and of the media features a workspace uses; tests hand in fakes.
struct LiveWorkspaceServices {
    using TokenReader = std::function<QCoro::Task<QString>()>;
    Clock* clock = nullptr;
    std::shared_ptr<WakeLock> wakeLock;
    // Either may give null: the workspace then runs without that service.
    std::function<AudioMeetingService*(const QString& apiBase, TokenReader readToken, QObject* parent)>
        makeAudio;
    std::function<LiveMediaController*(const QString& meetingId, QObject* parent)> makeMedia;
    // May give null: the workspace then offers no screen sharing.
    std::function<ScreenShareController*(const QString& meetingId, QObject* parent)> makeScreenShare;

    // The platform's wake lock and media services of the running application.
    static LiveWorkspaceServices fromPlatform(ProviderScope& scope);
};

// The spine of one open live workspace: it joins the meeting, keeps its snapshot fresh by polling and
// through the governance-live hub, starts the meeting for its organiser, lets the user in through the
// invitation gate, and leaves or ends the meeting. Screens watch `changed` and read the state; every
// action is a method here, so tests drive the whole life without pixels.
//
// `dispose` ends it: after that no wait it started touches the state or emits anything.
class LiveWorkspaceController : public QObject {
    Q_OBJECT
public:
    struct Args {
        QString meetingId;
        QString meetingTitle;
        QString organizerName;
        // Called instead of closing the page when the user leaves or the meeting ends.
        std::function<void()> onExit;
    };

    static constexpr std::chrono::seconds kPollInterval{3};
    // Every this many ticks the resolution and the pack version are checked too.
    static constexpr int kSlowDutyTicks = 5;
    static constexpr int kAutoStartAttempts = 3;
    static constexpr std::chrono::milliseconds kAutoStartPause{400};
    static constexpr int kDocMissLimit = 3;
    static constexpr std::chrono::seconds kEndedExitPause{5};
    static constexpr std::chrono::milliseconds kToastDuration{3000};
    static constexpr std::chrono::milliseconds kReactionDuration{1000};

    LiveWorkspaceController(ProviderScope& scope, Args args, LiveWorkspaceServices services,
                            QObject* parent = nullptr);
    ~LiveWorkspaceController() override;

    const Args& args() const { return _args; }
    const LiveWorkspaceState& state() const { return _s; }
    bool disposed() const { return _disposed; }

    // Starts the workspace: the services and the first join (not awaited), the busy-screen count, the
    // wake lock and the picture-in-picture flag.
    void start();
    // Stops everything the workspace started. Idempotent.
    void dispose();

    LiveWorkspacePhase phase() const;
    LiveStatusChip status() const;
    // Whether the back gesture is the workspace's to handle (else the page simply closes).
    bool guardsBack() const;
    LiveBackAction backAction() const;
    QString waitingMessage() const;
    // The connected people of the de-duplicated roster.
    int peopleInRoom() const;
    QString myDisplayName() const;
    bool showsStartBanner() const;

    // --- actions ----------------------------------------------------------------------------------------
    QCoro::Task<> refreshSnapshot(bool join = false);
    void retryFirstLoad();
    QCoro::Task<> acceptAndEnter();
    QCoro::Task<> startSession();
    // Leaves the workspace at once: the audio mesh is left and the page closes (or `onExit` runs).
    void leaveMeeting();
    // The host's choice carried out; whether to leave now. "End" leaves only once ending succeeded.
    QCoro::Task<bool> carryOutHostChoice(LiveHostLeaveChoice choice);
    QCoro::Task<> endSessionNow();
    void applyRoomEvent(const LiveRoomEvent& event);
    void closeChat();
    void leaveFullscreen();

    // --- the cockpit (live_workspace_cockpit.cpp) ---------------------------------------------------------
    // The presenter test: the own claim or the snapshot's.
    bool isPresenter() const;
    void openChat();
    void toggleRoster();
    // A tile of the video strip: the same identity again returns to the meeting area.
    void focusVideo(const QString& identity);
    void clearFocusedVideo();
    void toggleDocFullscreen();
    // Loads the pack's agenda map once (on first need); a failure leaves it empty.
    QCoro::Task<> ensureAgendaNav();
    QCoro::Task<> toggleAnnotate();
    void toggleLaser();
    // Switches the own pointer off.
    void laserOff();
    // The page the presenter's reader jumps to (agenda tiles, spoken page commands).
    void jumpEmbeddedTo(int page);

    // --- presenter hand-over (live_workspace_presenter.cpp) ---------------------------------------------
    // Both answer the failure text, empty on success (the voice commands read it out).
    QCoro::Task<QString> takeControl();
    QCoro::Task<QString> stopPresenting();
    QCoro::Task<> takeControlOnDevice(LiveDevice device);
    QCoro::Task<> present();
    QCoro::Task<> assignPresenterTo(LiveParticipant participant);
    // Whether the role went to `participant`.
    QCoro::Task<bool> handOverTo(LiveParticipant participant);
    QCoro::Task<> requestPresenter();
    QCoro::Task<> acceptRequest(LiveParticipant requester);
    QCoro::Task<> declineRequest(LiveParticipant requester);
    QCoro::Task<> follow();
    QCoro::Task<> toggleLock();

    // --- sound, video and screen sharing (live_workspace_media.cpp) --------------------------------------
    // Joins the audio mesh (the bar's Join and Retry).
    QCoro::Task<> joinAudio();
    // Leaves the media room; the enlarged video goes first.
    QCoro::Task<> leaveMedia();
    // Tells the picture-in-picture controller whether a live meeting runs ("live.pip" read per call).
    void syncPipArmed(bool isLive);
    bool mediaAvailable() const;
    // Whether the share button is offered (the switch "live.screenShare" read now).
    bool canScreenShare() const;
    // This device's screen share runs.
    bool sharingScreen() const;
    // A new share may start: a controller, not sharing, not busy.
    bool canStartScreenShare() const;
    QList<ScreenShareCandidate> screenCandidates() const;
    // Starts the share for the chosen audience and source; the failure text when it failed, none on
    // success or when the workspace closed meanwhile.
    QCoro::Task<std::optional<QString>> startScreenShare(QStringList emails, QString scope, QString sourceId);
    QCoro::Task<> stopScreenShare();
    // One polling tick's look at the meeting's share.
    QCoro::Task<> pollScreenShare();
    // "Join to view": joins the media room with the microphone off.
    QCoro::Task<> joinToView();
    bool transcriptRecording() const;
    // Asks the user's consent to record; the screen sets it. Without it nothing is recorded.
    void setRecordingConsent(std::function<QCoro::Task<bool>()> ask)
    {
        _askRecordingConsent = std::move(ask);
    }
    // Stops the mesh's recording, or starts it after the user's consent.
    QCoro::Task<> toggleRecording();

    // --- pieces other parts of the workspace call -------------------------------------------------------
    QCoro::Task<bool> runHost(std::function<QCoro::Task<>()> action, QString successText);
    // As runHost; answers the failure text shown, empty on success.
    QCoro::Task<QString> runHostReporting(std::function<QCoro::Task<>()> action, QString successText);
    void toast(const QString& text, std::chrono::milliseconds duration = kToastDuration);
    void startPolling();
    QCoro::Task<> pollPackVersion();
    QCoro::Task<> syncPackVersionBaseline();
    void reloadLivePack();
    QCoro::Task<> refreshResolution();
    QCoro::Task<> maybeAutoStartAsHost();
    void maybeAutoJoinAudio();
    void handleEnded();

    // --- agenda, meeting files, live votes, the resolution banner (live_workspace_agenda.cpp) -------------
    QCoro::Task<> makeCurrent(LiveAgendaItem item);
    QCoro::Task<> closeAgendaItem(LiveAgendaItem item);
    // The item after the current one (the first when none is current) becomes current.
    QCoro::Task<> nextAgendaItem();
    // "Start", "Pause", "Resume" or "Stop"; the seconds count only for "Start". The new timer state
    // comes back as a room event.
    QCoro::Task<> agendaTimerAction(LiveAgendaItem item, QString action, int seconds);
    // The minutes the timer prompt suggests for an item.
    static int timerMinutesFor(const LiveAgendaItem& item);
    // An agenda item as the attachment requests address it.
    static int attachmentIndexOf(const AgendaNavItem& item);
    // Adds a library file (its id) or, with an empty id, a blank whiteboard to an agenda item; then
    // reloads the pack and takes the new version as the baseline.
    QCoro::Task<> addMeetingFile(AgendaNavItem item, QString libraryFileId);
    // As addMeetingFile, a blank page titled `boardTitle` (else the item's title, else "Whiteboard");
    // answers the failure text shown, empty on success.
    QCoro::Task<QString> addMeetingFileReporting(AgendaNavItem item, QString libraryFileId,
                                                 QString boardTitle);
    struct VoteLaunch {
        QString subject;
        QString voteType = QStringLiteral("ApproveRejectAbstain");
        QString voteMode = QStringLiteral("Majority");
        bool anonymous = false;
    };
    static double thresholdFor(const QString& voteMode);
    // Whether a launch may start: no vote is open (else the user is told).
    bool mayLaunchVote();
    QCoro::Task<> launchVote(VoteLaunch launch);
    // The vote the open vote screen follows; none when it should close.
    LiveVoteFeed* voteFeed() const { return _voteFeed; }
    std::optional<LiveVote> currentVoteForScreen() const;
    // The vote the live-vote banner shows, or none.
    std::optional<LiveVote> voteCardFor() const;
    void openVoteScreenManual();
    // The vote screen closed, with the vote's id when it was left with "Done".
    void voteScreenClosed(const QString& doneId);
    void dismissVote(const QString& voteId);
    // A banner vote on the meeting's resolution; false when the resolution has a form to fill instead.
    QCoro::Task<bool> voteOnResolution(QString value, QString label);
    QCoro::Task<> recordDecision(QString title, QString text);

    static QString friendlyError(std::exception_ptr error);
    // The roster without repeats: one entry per e-mail, else name, else session; the user's own and
    // connected entries win.
    static QList<LiveParticipant> dedupPeople(const QList<LiveParticipant>& entries,
                                              const QString& ownSessionId);
    // The base the governance-live hub hangs off: the web address of the saved organisation whose API
    // address is `apiBase`, else `apiBase` itself.
    static QString hubBaseUrl(const QString& apiBase, const QList<struct Organization>& organizations);

    // --- people: roster, invitations, hands, reactions (live_workspace_people.cpp) ----------------------
    // How the audio mesh shows one roster entry.
    enum class AudioIndicator { none, muted, speaking, idle };
    static constexpr std::chrono::milliseconds kReactionSentDuration{1000};
    // The de-duplicated roster of the snapshot; none without one.
    QList<LiveParticipant> joinedPeople() const;
    // The invited people not in the room: with an e-mail that no joined entry has, in invited order.
    QList<ParticipantMin> pendingInvited() const;
    AudioIndicator audioIndicatorFor(const LiveParticipant& entry) const;
    // The entry's board identity when it holds a board role.
    std::optional<UserBoardIdentity> boardIdentityOf(const LiveParticipant& entry) const;
    // The session day the guest invitation is for: the media probe's, else the snapshot's, else empty.
    QString guestInviteSessionDay() const;
    QCoro::Task<> toggleHand();
    // Sends `emoji` to everyone in the room and says whether it went.
    QCoro::Task<> sendReaction(QString emoji);
    QJsonObject reactionPayload(const QString& emoji) const;
    // Adds a picked person (trimmed e-mail, never empty) to the meeting.
    QCoro::Task<> inviteParticipant(QString email, QString name);
    QCoro::Task<> refreshInvited();
    void maybeRefreshBoardIdentities(const LiveSnapshot& snap);
    Clock* clock() const { return _clock; }

    // --- the voice commands (voice/) set the flags and lists their buttons would --------------------------
    LiveWorkspaceState& voiceState() { return _s; }
    void redraw() { _rebuild(); }

Q_SIGNALS:
    void changed();
    void toastRequested(const QString& text, std::chrono::milliseconds duration);
    // The page should close (no `onExit` was given).
    void closeRequested();
    // The embedded reader should show `page` (asked again for the same page, it moves again).
    void pageJumpRequested(int page);
    // The vote screen should open for `vote` (one at a time).
    void voteScreenRequested(const LiveVote& vote, bool canManage, const QString& subject);

private:
    // Accepts or declines one request, its row busy meanwhile.
    QCoro::Task<> _answerRequest(LiveParticipant requester, bool accept);
    // The pointer's channel changed: a host's block switches the own pointer off unless the user manages.
    void _onLaserChanged();
    QCoro::Task<> _connect();
    QCoro::Task<> _ensurePackPresented();
    // The pack's version on the server; -1 when unknown, failed, or the workspace closed meanwhile.
    QCoro::Task<qint64> _packVersion();
    void _ensureMediaProbed(const QString& sessionDayId);
    // `handSettled`: no change of this member's hand was sent or answered while the snapshot was on its
    // way, so the snapshot's hand is the server's latest word on it.
    void _applySnapshot(const LiveSnapshot& snap, bool handSettled);
    void _onPollTick();
    QCoro::Task<> _exitAfterEnd(std::function<void()> onExit);
    QCoro::Task<bool> _endSessionReporting();
    // Ends the session on the server, reads the ended snapshot and reloads the meeting lists.
    QCoro::Task<> _endSessionSteps();
    // After each loaded snapshot: the vote feed and the automatic opening of the vote screen.
    void _syncVoteScreen();
    void _openVoteScreen(const LiveVote& vote);
    QCoro::Task<> _setAgendaItem(LiveAgendaItem item, QString state, bool current, QString successText);
    bool _alive() const { return !_disposed; }
    void _rebuild() { Q_EMIT changed(); }

    ProviderScope& _scope;
    Args _args;
    LiveWorkspaceServices _services;
    Clock* _clock;
    std::shared_ptr<LiveRepository> _repository;
    LiveWorkspaceState _s;
    bool _started = false;
    bool _disposed = false;
    bool _counted = false;
    // Hand changes on their way to the server, and a count of every change sent or answered: a snapshot
    // asked for before then may still read the hand as it was.
    int _handRequests = 0;
    quint64 _handEpoch = 0;
    QMetaObject::Connection _pipConnection;
    LiveVoteFeed* _voteFeed;
    std::function<QCoro::Task<bool>()> _askRecordingConsent;
};

} // namespace quorvel
