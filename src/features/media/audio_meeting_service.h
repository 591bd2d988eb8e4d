#pragma once

#include "core/platform/web_rtc.h"
#include "features/media/audio_input_resolver.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class AudioRecorder;
class Clock;
class ClockTimer;
class HubConnection;
class MeetingAudioRecorder;
class Permissions;
class PreferenceStore;
enum class HubTransportKind;

// The mesh's state; its text form is "AudioConnState.<name>".
enum class AudioConnState { idle, connecting, connected, failed };
QString audioConnStateText(AudioConnState state);

// One remote participant of the audio mesh.
struct AudioPeer {
    QString peerId;
    QString email;
    bool isMuted = false;
    bool speaking = false;
    double level = 0.0;

    static AudioPeer fromInfo(const QJsonObject& info);
};

// The audio-only mesh of a live meeting: one WebRTC connection per remote participant, offers, answers
// and ICE candidates relayed through the hub "/hubs/audio-meeting", the shared microphone capture,
// mute, speaker, device choice and the level poll behind the "speaking" indicators. Runs on the
// interface thread; `changed` tells listeners of every change.
class AudioMeetingService : public QObject {
    Q_OBJECT
public:
    struct Platform {
        std::shared_ptr<WebRtc> engine;
        std::shared_ptr<Permissions> permissions;
        std::shared_ptr<PreferenceStore> preferences;
        // Timers run on it; the system clock when null. Must outlive the service.
        Clock* clock = nullptr;
        // The local meeting recorder's microphone; the registry's when null.
        std::shared_ptr<AudioRecorder> audioRecorder;
        // Where the recorder writes its chunks; the temporary folder when empty.
        QString recordingFolder;
        // Whether the organisation shows the recording panel of the diagnostics page, where the user
        // sees and switches the automatic recording; without it a join never starts the recorder.
        std::function<bool()> recordingPanelShown;
    };
    using TokenReader = std::function<QCoro::Task<QString>()>;

    static constexpr const char* kHubPath = "/hubs/audio-meeting";
    static constexpr std::chrono::milliseconds kNullCheckPause{120};
    static constexpr int kStartAttempts = 4;
    static constexpr std::chrono::milliseconds kStartServerTimeout{8000};
    static constexpr std::chrono::milliseconds kServerTimeout{30000};
    static constexpr std::chrono::milliseconds kJoinTimeout{15000};
    static constexpr std::chrono::milliseconds kLeaveTimeout{3000};
    static constexpr std::chrono::milliseconds kFlushTimeout{15000};
    static constexpr const char* kNoConnection = "Audio signaling unavailable — no connection.";
    static constexpr const char* kMicrophoneText =
        "Microphone access is needed for voice. Allow the microphone permission for this app in device "
        "Settings, then tap Join audio.";
    static constexpr const char* kUnavailableText =
        "Audio is temporarily unavailable. Tap Retry to reconnect.";

    static constexpr std::chrono::milliseconds kLevelInterval{400};
    static constexpr double kSpeakingLevel = 0.012;
    static constexpr double kLevelStep = 0.03;
    // A failed connection is made again by the side that offered it, after these waits.
    static constexpr std::array<std::chrono::milliseconds, 3> kReofferDelays{
        std::chrono::seconds(2), std::chrono::seconds(5), std::chrono::seconds(10)};
    static constexpr const char* kDefaultInputId = "__audio_default__";
    static constexpr const char* kEarpieceId = "__earpiece__";
    static constexpr const char* kSpeakerId = "__speaker__";

    explicit AudioMeetingService(Platform platform, QObject* parent = nullptr);
    AudioMeetingService(QString apiBase, TokenReader readToken, Platform platform, QObject* parent = nullptr);
    ~AudioMeetingService() override;

    // --- the mesh's lifecycle
    AudioConnState state() const { return _state; }
    bool joined() const { return _joined; }
    std::optional<QString> lastError() const { return _lastError; }
    bool recording() const { return _recording; }
    QString meetingId() const { return _meetingId; }
    QString sessionDayId() const { return _sessionDayId; }
    QString displayName() const { return _displayName; }
    QString selfPeerId() const { return _selfPeerId; }
    MeetingAudioRecorder* recorder() const { return _recorder.get(); }
    HubConnection* hub() const;

    // Joins the meeting's mesh; never fails (a failure ends in `failed` with `lastError`).
    QCoro::Task<> join(QString meetingId, QString displayName, QString sessionDayId);
    // Leaves at once: the goodbye to the server and the recorder's last upload run in the background.
    QCoro::Task<> leave();
    QCoro::Task<> startRecording();
    void stopRecording();
    // Stops the recorder and waits for its last upload, at most kFlushTimeout.
    QCoro::Task<> stopAndFlushRecording();

    // The hub's address for an API base address.
    static QString _hubUrl(QString apiBase);
    // The text a failed join shows for its error's text.
    static QString _joinErrorText(const QString& error);
    QCoro::Task<> _startSignalingHub(HubTransportKind transport,
                                     std::optional<std::chrono::milliseconds> serverTimeout);
    QCoro::Task<> _applyRoster(QJsonObject roster);
    QCoro::Task<> _rejoin();
    QCoro::Task<> _teardown();

    // --- state the mesh's join sets and the audio bar reads
    bool isMuted() const { return _isMuted; }
    bool speakerMuted() const { return _speakerMuted; }
    bool speaking() const { return _speaking; }
    double level() const { return _level; }
    bool micPermanentlyDenied() const { return _micPermanentlyDenied; }
    std::optional<QString> selectedInputId() const { return _selectedInputId; }
    std::optional<QString> selectedOutputId() const { return _selectedOutputId; }
    const QMap<QString, AudioPeer>& peers() const { return _peers; }
    QList<RtcIceServer> iceServers() const { return _iceServers; }
    // Where the join placed this client: its meeting, its own peer id and the signalling connection.
    void setMeeting(const QString& meetingId, const QString& selfPeerId);
    void setIceServers(const QList<RtcIceServer>& servers) { _iceServers = servers; }
    // The hub's "audioSdp" and "audioIce" events reach this service from now on.
    void setHub(HubConnection* hub);
    // Extra host addresses of new connections (loopback, for tests and benchmarks).
    void setLocalAddresses(const QStringList& addresses) { _localAddresses = addresses; }
    void setStallTimeout(std::chrono::milliseconds timeout) { _stallTimeout = timeout; }

    // --- the media side of join, roster and tear-down
    // Microphone permission, the resolved input, the capture (muted), the speakerphone. Throws
    // std::runtime_error with the user text when the join cannot go on.
    QCoro::Task<> openCapture();
    // A participant the mesh knows; `offer`: this side offers (it joined later).
    QCoro::Task<> addPeer(AudioPeer peer, bool offer);
    QCoro::Task<std::shared_ptr<RtcPeerConnection>> _createPeer(QString peerId, bool offer);
    QCoro::Task<> _onSdp(QJsonObject event);
    void _onIce(const QJsonObject& event);
    void _closePeer(const QString& peerId);
    void releaseCapture();
    void _startStats();
    void stopStats();
    QCoro::Task<> _pollLevels();
    // No notifications and no further work after this.
    void dispose();

    // --- what the audio bar and device sheet call
    QCoro::Task<> toggleMute();
    void toggleSpeaker();
    QCoro::Task<> selectSpeaker(QString id);
    QCoro::Task<> selectMic(QString id);
    QCoro::Task<QList<AudioDevice>> audioInputs();
    QCoro::Task<QList<AudioDevice>> audioOutputs();
    QCoro::Task<> openMicSettings();

    // --- media state, read by tests and the diagnostics
    std::shared_ptr<RtcPeerConnection> connectionOf(const QString& peerId) const
    {
        return _peerConnections.value(peerId);
    }
    std::shared_ptr<MediaStream> remoteStreamOf(const QString& peerId) const
    {
        return _remoteStreams.value(peerId);
    }
    qsizetype pendingCandidateCount(const QString& peerId) const
    {
        return _pendingCandidates.value(peerId).size();
    }
    bool isRemoteReady(const QString& peerId) const { return _remoteReady.contains(peerId); }
    std::shared_ptr<MediaStream> localStream() const { return _localStream; }

Q_SIGNALS:
    void changed();

private:
    void _attachHub(HubConnection* hub);
    void _onPeerJoined(const QJsonObject& event);
    void _onPeerLeft(const QJsonObject& event);
    void _onMuteChanged(const QJsonObject& event);
    void _onHubClosed();
    // Stops and deletes a connection this service no longer uses; waits at most kLeaveTimeout.
    QCoro::Task<> _releaseHub(QPointer<HubConnection> hub, bool owned);
    // A new recorder started; null when it did not start.
    QCoro::Task<std::unique_ptr<MeetingAudioRecorder>> _newRecorder(QString failEvent);
    // Stops the recorder, uploads its last chunk and deletes it, in the background.
    static void _finishRecorder(std::unique_ptr<MeetingAudioRecorder> recorder);
    void _safeNotify();
    void _markRemoteReadyAndFlush(const QString& peerId);
    void _relay(const QString& method, const QJsonObject& argument);
    void _onConnectionFailed(const QString& peerId);
    void _scheduleReoffer(const QString& peerId);
    void _setLocalTracksEnabled(bool enabled);

    Platform _platform;
    Clock* _clock;
    QString _apiBase;
    TokenReader _readToken;
    AudioConnState _state = AudioConnState::idle;
    bool _joined = false;
    std::optional<QString> _lastError;
    bool _recording = false;
    QString _sessionDayId;
    QString _displayName;
    std::unique_ptr<MeetingAudioRecorder> _recorder;
    // Grows with every join and leave: a join that finds it changed has been overtaken.
    quint64 _joinGeneration = 0;
    bool _isMuted = true;
    bool _speakerMuted = false;
    bool _speaking = false;
    double _level = 0.0;
    bool _micPermanentlyDenied = false;
    bool _disposed = false;
    std::optional<QString> _selectedInputId;
    std::optional<QString> _selectedOutputId;
    QString _meetingId;
    QString _selfPeerId;
    QMap<QString, AudioPeer> _peers;
    QList<RtcIceServer> _iceServers;
    QPointer<HubConnection> _hub;
    // The connection was made here (not handed in through setHub) and is deleted when released.
    bool _hubOwned = false;
    QStringList _localAddresses;
    std::chrono::milliseconds _stallTimeout{0};

    QMap<QString, std::shared_ptr<RtcPeerConnection>> _peerConnections;
    QMap<QString, std::shared_ptr<MediaStream>> _remoteStreams;
    QMap<QString, QList<RtcIceCandidate>> _pendingCandidates;
    QSet<QString> _remoteReady;
    QMap<QString, int> _relayCandidateCounts;
    std::shared_ptr<MediaStream> _localStream;
    ClockTimer* _levelTimer = nullptr;
    // Connections this side offered, and how often each was made again after failing.
    QMap<QString, int> _offered;
    QMap<QString, ClockTimer*> _reofferTimers;
};

} // namespace quorvel
