#pragma once

#include "core/platform/media_rooms.h"
#include "features/media/audio_input_resolver.h"
#include "features/media/video_token_info.h"

#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class Permissions;
class PreferenceStore;
class VideoMeetingRepository;

enum class LiveMediaState { idle, connecting, connected, failed, unavailable };

// One line of the in-call chat. `sent` is false for a line of this client that could not be sent.
struct CallChatMessage {
    QString name;
    QString text;
    bool mine = false;
    bool sent = true;
};

// The application's client of one media room at a time: join and leave, the local microphone and camera,
// the input and output devices, the people in the room and the room's data messages (bye, chat, share
// control). `changed` follows every change of its fields; after `dispose` it reports nothing more.
class LiveMediaController : public QObject {
    Q_OBJECT
public:
    using TokenFetcher = std::function<QCoro::Task<std::optional<VideoTokenInfo>>()>;

    struct Options {
        bool chatEnabled = false;
        // Replaces the repository's request; must give none rather than throw.
        TokenFetcher tokenFetcher;
    };

    struct Platform {
        std::shared_ptr<MediaRooms> rooms;
        std::shared_ptr<WebRtc> engine;
        std::shared_ptr<Permissions> permissions;
        std::shared_ptr<PreferenceStore> preferences;
        // Waits run on it; the system clock when null. Must outlive the controller.
        Clock* clock = nullptr;
        // For tests and benchmarks: generated sound in place of the microphone (sent without processing),
        // a moving test picture in place of the camera, extra local addresses.
        std::optional<SyntheticAudio> syntheticMicrophone;
        bool syntheticCamera = false;
        QStringList localAddresses;
    };

    static constexpr std::chrono::milliseconds kOpGateLimit{3000};
    static constexpr std::chrono::milliseconds kByeLimit{700};
    // A kept token that expires within this is not used for a join: a new one is fetched.
    static constexpr std::chrono::seconds kTokenRenewalMargin{60};
    static constexpr const char* kDefaultInputId = "__audio_default__";
    static constexpr const char* kSpeakerId = "__speaker__";
    static constexpr const char* kEarpieceId = "__earpiece__";
    static constexpr const char* kScreenSuffix = "#screen";

    LiveMediaController(QString id, std::shared_ptr<VideoMeetingRepository> repository, Options options,
                        Platform platform, QObject* parent = nullptr);
    ~LiveMediaController() override;

    // --- state
    const QString& id() const { return _id; }
    bool chatEnabled() const { return _chatEnabled; }
    QString sessionDayId() const { return _sessionDayId; }
    void setSessionDayId(const QString& id) { _sessionDayId = id; }
    std::shared_ptr<MediaRoom> room() const { return _room; }
    std::optional<VideoTokenInfo> tokenInfo() const { return _tokenInfo; }
    LiveMediaState state() const { return _state; }
    std::optional<QString> error() const { return _error; }
    bool micOn() const { return _micOn; }
    bool camOn() const { return _camOn; }
    bool busy() const { return _busy; }
    bool micBlocked() const { return _micBlocked; }
    bool disposed() const { return _disposed; }
    bool probed() const { return _probed; }
    bool reconnecting() const { return _reconnecting; }
    bool peerHungUp() const { return _peerHungUp; }
    bool everConnected() const { return _everConnected; }
    const QList<CallChatMessage>& chatMessages() const { return _chatMessages; }
    int unreadChat() const { return _unreadChat; }
    std::optional<QString> selectedMicId() const { return _selectedMicId; }
    std::optional<QString> resolvedInputId() const { return _resolvedInputId; }
    std::optional<QString> selectedSpeakerId() const { return _selectedSpeakerId; }
    std::optional<QString> localIdentity() const;
    bool videoAvailable() const;

    // Set by the owner (data messages).
    std::function<void(const QJsonObject&, const QString&)> onShareSignal;
    std::function<void()> onMutedByHost;
    std::function<void(const CallChatMessage&)> onChatMessage;

    // --- joining and leaving
    QCoro::Task<> connect();
    QCoro::Task<> probe();
    QCoro::Task<> leave();
    void dispose();

    // --- microphone and camera
    QCoro::Task<> toggleMic();
    QCoro::Task<> toggleCam();
    QCoro::Task<> republishMic();

    // --- devices
    QCoro::Task<QList<AudioDevice>> audioInputs();
    QCoro::Task<QList<AudioDevice>> audioOutputs();
    std::optional<QString> effectiveInputId(const QList<AudioDevice>& inputs) const;
    std::optional<QString> effectiveOutputId(const QList<AudioDevice>& outputs) const;
    QCoro::Task<> selectMic(QString id);
    QCoro::Task<> selectSpeaker(QString id);

    // --- participants
    QList<std::shared_ptr<RoomParticipant>> participants() const;
    int participantCount() const { return int(participants().size()); }
    std::shared_ptr<MediaStreamTrack> screenShareTrack() const;
    std::optional<QString> localAudioTrackId() const;
    static std::shared_ptr<MediaStreamTrack> firstVideo(const RoomParticipant& participant);
    static bool isMicMuted(const RoomParticipant& participant);
    static bool isScreenParticipant(const RoomParticipant& participant);

    // --- data messages
    QCoro::Task<> sendBye();
    QCoro::Task<> sendChat(QString text);
    void markChatRead();
    // A share-topic object of text values, its keys in the given order ({"t": "ok", "id": …}).
    QCoro::Task<> sendShareControl(QList<QPair<QString, QString>> fields);
    QCoro::Task<> requestMute(QString identity);

    // The room settings of a join: processing, capture sizes and publishing limits.
    static MediaRoomOptions roomOptions(const std::optional<QString>& inputId);

Q_SIGNALS:
    void changed();

private:
    void _safeNotify();
    QCoro::Task<std::optional<VideoTokenInfo>> _fetchToken();
    bool _tokenExpiring(const VideoTokenInfo& token) const;
    // How a join ended: with the error that ended it, if any.
    struct JoinOutcome {
        std::exception_ptr failure;
    };
    // Creates the room, forwards its changes, attaches the listener and joins with `token`. `room` and
    // `forwarding` are what was set up, for the caller to undo.
    QCoro::Task<JoinOutcome> _joinRoom(VideoTokenInfo token, std::shared_ptr<MediaRoom>& room,
                                       QMetaObject::Connection& forwarding);
    void _attachListener(const std::shared_ptr<MediaRoom>& room);
    void _dropListener();
    void _stopForwarding();
    void _onData(const QByteArray& payload, const QString& topic,
                 const std::shared_ptr<RoomParticipant>& sender);
    void _onShareMessage(const QByteArray& payload, const std::shared_ptr<RoomParticipant>& sender);
    QCoro::Task<> _bindResolvedInput();
    QCoro::Task<std::shared_ptr<MediaRoom>> _joinedRoom();
    bool _joined() const;
    void _appendChat(const CallChatMessage& message, bool incoming);
    QCoro::Task<> _sendShare(QByteArray payload);

    QString _id;
    std::shared_ptr<VideoMeetingRepository> _repository;
    bool _chatEnabled;
    TokenFetcher _tokenFetcher;
    Platform _platform;
    Clock* _clock;
    QString _sessionDayId;
    std::shared_ptr<MediaRoom> _room;
    std::optional<VideoTokenInfo> _tokenInfo;
    LiveMediaState _state = LiveMediaState::idle;
    std::optional<QString> _error;
    bool _micOn = false;
    bool _camOn = false;
    bool _busy = false;
    bool _leaving = false;
    // Done once the running camera switch ends; shared with waits that outlive the controller.
    std::shared_ptr<bool> _opGate;
    bool _micBlocked = false;
    bool _disposed = false;
    bool _probed = false;
    bool _reconnecting = false;
    bool _peerHungUp = false;
    bool _everConnected = false;
    QList<CallChatMessage> _chatMessages;
    int _unreadChat = 0;
    std::optional<QString> _selectedMicId;
    std::optional<QString> _resolvedInputId;
    std::optional<QString> _selectedSpeakerId;
    // A join that `leave` overtook ends by leaving its room: each leave starts a new generation.
    int _joinGeneration = 0;
    QList<QMetaObject::Connection> _listener;
    QMetaObject::Connection _forwarding;
};

// The state's name in log lines and tests ("idle", "connecting", ...).
QString liveMediaStateName(LiveMediaState state);

} // namespace quorvel
