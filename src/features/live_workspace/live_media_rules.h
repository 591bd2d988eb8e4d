#pragma once

#include "features/live/live_snapshot.h"
#include "features/media/audio_meeting_service.h"
#include "features/media/live_media_controller.h"
#include "features/media/screen_share_info.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// The pure rules of the workspace's sound, video and screen sharing: which bottom bar shows, what the
// audio bar's buttons and status line say, who may be chosen for a private share and what covers the
// cockpit while someone shares. The widgets only draw what these answer.

// The bar under the cockpit.
enum class LiveBottomBar { none, audio, media };

struct LiveBottomBarInputs {
    bool docFullscreen = false;
    bool hasMedia = false;
    bool mediaProbed = false;
    LiveMediaState mediaState = LiveMediaState::idle;
    // The switch "live.audio".
    bool audioSwitchOn = true;
};
LiveBottomBar liveBottomBarOf(const LiveBottomBarInputs& in);

// What the audio bar reads of the mesh.
struct AudioBarInputs {
    AudioConnState state = AudioConnState::idle;
    bool joined = false;
    bool muted = true;
    bool speakerOff = false;
    bool speaking = false;
    bool recording = false;
    bool permanentlyDenied = false;
    std::optional<QString> failure;
    int remotePeers = 0;
    // The switch "live.transcript".
    bool transcriptSwitchOn = true;

    static AudioBarInputs of(const AudioMeetingService& mesh, bool transcriptSwitchOn);
    // Connected and joined.
    bool isJoined() const { return joined && state == AudioConnState::connected; }
    bool isConnecting() const { return state == AudioConnState::connecting; }
};

enum class AudioBarAction { none, toggleMute, openSettings, join, toggleSpeaker, toggleRecording, devices };
enum class AudioBarGlyph {
    hourglass,
    mic,
    micOff,
    settings,
    headset,
    speaker,
    speakerOff,
    record,
    stop,
    tune
};

// One round button of the audio bar. A button without an action is dimmed and does not react.
struct AudioBarButton {
    QString id = {};    // "main", "speaker", "record", "devices"
    QString label = {}; // translated
    AudioBarGlyph glyph = AudioBarGlyph::headset;
    AudioBarAction action = AudioBarAction::none;
    bool active = false;
    bool danger = false;

    bool enabled() const { return action != AudioBarAction::none; }
    bool operator==(const AudioBarButton&) const = default;
};

// The buttons in order: main, speaker, record (only with its switch on), devices.
QList<AudioBarButton> audioBarButtons(const AudioBarInputs& in);
// The line under the buttons; empty when there is nothing to say.
QString audioStatusText(const AudioBarInputs& in);

// Whether the media room can be used: a controller that is not unavailable, and not idle after a probe
// that found no token.
bool liveMediaAvailable(const LiveMediaController* media);

// Whether the share button is offered.
bool liveCanScreenShare(bool switchOn, bool mediaAvailable, const LiveSnapshot& snapshot);

// The people a share may go to: everyone but the user, with an e-mail, once per e-mail in any case.
QList<ScreenShareCandidate> liveScreenCandidates(const std::optional<LiveSnapshot>& snapshot);

// Whether a polled status differs from the one shown in what the cockpit draws.
bool liveShareStatusChanged(const ScreenShareStatus& before, const ScreenShareStatus& after);

// What covers the cockpit for a share status.
enum class LiveShareOverlay { none, privateNotice, presenter, viewer, joinToView };
LiveShareOverlay liveShareOverlayOf(const ScreenShareStatus& status, bool mediaRoomConnected);

// Whether a recording for the transcript runs: the connected media room with a transcribing token, or
// the mesh's own recording.
bool liveTranscriptRecording(const LiveMediaController* media, const AudioMeetingService* mesh);

} // namespace quorvel
