#pragma once

#include "core/pack/agenda_nav_item.h"
#include "domain/participant_min.h"
#include "features/live/live_access_exception.h"
#include "features/live/live_chat_message.h"
#include "features/live/live_snapshot.h"
#include "features/live/live_vote.h"
#include "features/live_workspace/live_event.h"
#include "features/media/screen_share_info.h"
#include "features/profile/user_board_identity.h"
#include "features/resolutions/resolution_details.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvel {

class AudioMeetingService;
class ClockTimer;
class LaserService;
class LiveMediaController;
class LiveWorkspaceService;
class MeetingAudioRecorder;
class ScreenShareController;

// Everything one open live workspace knows, in one place. Services are owned by the workspace's
// controller; the slots that the cockpit, agenda, votes, people, media and voice parts fill in start
// with their resting values here.
struct LiveWorkspaceState {
    // --- services -----------------------------------------------------------------------------------
    QPointer<LiveWorkspaceService> hub;
    QPointer<AudioMeetingService> audio;
    QPointer<LiveMediaController> media;
    bool mediaProbed = false;
    // Screen sharing's controller and status plug in here (their types live with screen sharing).
    bool screenShareBusy = false;
    QPointer<MeetingAudioRecorder> recorder;
    bool transcriptRecording = false;
    std::optional<QString> focusedIdentity;
    bool rosterOpen = false;
    // The laser pointer's hub client, and whether the user's own pointer is on.
    QPointer<LaserService> laser;
    bool laserMode = false;

    // --- the meeting as last seen -----------------------------------------------------------------------
    std::optional<LiveSnapshot> snapshot;
    // Lower-case e-mail → board identity of the roster's people; the key is the e-mail set last asked.
    QHash<QString, UserBoardIdentity> boardIdentities;
    QString boardIdentitiesKey;
    QList<ParticipantMin> invited;
    std::optional<ResolutionDetails> resolution;
    std::optional<LiveTimerState> agendaTimer;
    QList<LiveChatMessage> chatMessages;
    int chatSeenCount = 0;
    bool chatOpen = false;
    bool docFullscreen = false;
    bool resolutionVoting = false;
    bool handRaised = false;
    bool refreshing = false;
    bool busy = false;
    bool screensLocked = false;
    bool presenting = false;
    QSet<QString> dismissedVoteIds;
    bool annotating = false;
    bool synced = false;
    std::optional<QString> loadError;
    QString shownDocId;
    int docMisses = 0;
    bool starting = false;
    bool autoStartTried = false;
    bool endHandled = false;
    QPointer<ClockTimer> pollTimer;
    int pollTicks = 0;
    std::optional<LiveAccessException> accessDenied;
    bool accepting = false;

    // --- signals the embedded pack reader follows (change counters and the followed page) -----------
    int followPage = 0;
    int reFollowSignal = 0;
    int reloadAnnotationsSignal = 0;
    QString annotationsSig;
    int refreshCount = 0;
    QString sessionDayId;
    int goToPageSignal = 0;
    int reloadPackSignal = 0;
    // -1 while unknown.
    qint64 packVersionBaseline = -1;
    QList<AgendaNavItem> agendaNav;
    bool agendaLoading = false;

    // --- live votes -------------------------------------------------------------------------------------
    bool voteBannerBusy = false;
    std::optional<LiveVote> shownVote;
    bool voteScreenOpen = false;
    QString voteScreenId;
    QSet<QString> openedVoteIds;
    QString nextVoteSubject;

    // --- picture in picture, audio, presenter requests --------------------------------------------------
    bool pipArmed = false;
    bool inPip = false;
    bool audioAutoJoined = false;
    QSet<QString> acceptingPresenterRequests;

    // --- screen sharing: the presenter's controller and the meeting's share as last polled -----------
    QPointer<ScreenShareController> screenShare;
    ScreenShareStatus screenShareStatus;
};

} // namespace quorvel
