#pragma once

#include "core/platform/media_rooms.h"
#include "room_session.h"

#include <QHash>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// A media room on the LiveKit signalling protocol and the WebRTC engine. The roster comes from the
// join answer and the server's participant updates; a received track finds its participant by its
// stream's id ("<participant sid>|<track sid>"). The microphone is published once (add-track request,
// the server's answer, a new offer) and muted afterwards through the server and the track together.
// The camera and a shared screen are published the same way each time they are switched on; switched
// off, each is taken off the publisher connection, which is offered again, and its capture ends. After a lost
// connection the session joins again from scratch and what was published is published anew.
class LiveKitRoom : public MediaRoom {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPublishTimeout{10000};

    LiveKitRoom(std::shared_ptr<WebRtc> engine, MediaRoomOptions options, ReconnectPolicy policy = {},
                QObject* parent = nullptr);
    ~LiveKitRoom() override;

    QString name() const override { return _name; }
    std::shared_ptr<RoomParticipant> localParticipant() const override { return _local; }
    QList<std::shared_ptr<RoomParticipant>> remoteParticipants() const override { return _remotes; }
    int maxReconnectAttempts() const override;

    QCoro::Task<> connect(QString url, QString token, MediaRoomConnectOptions options) override;
    QCoro::Task<> disconnect() override;
    QCoro::Task<> dispose() override;
    QCoro::Task<> setMicrophoneEnabled(bool enabled) override;
    QCoro::Task<> setCameraEnabled(bool enabled) override;
    QCoro::Task<> setScreenShareEnabled(bool enabled, QString sourceId) override;
    QCoro::Task<> publishData(QByteArray payload, QString topic, bool reliable) override;
    QCoro::Task<> setTrackSubscriptionPermissions(bool allParticipants, QStringList identities) override;

    RoomSession* session() const { return _session; }

private:
    void _wire(RoomTransport* transport);
    void _takeJoin(const livekit::JoinResponse& join);
    void _onUpdate(const livekit::ParticipantUpdate& update);
    void _updateParticipant(const std::shared_ptr<RoomParticipant>& participant,
                            const livekit::ParticipantInfo& info, bool announce);
    void _onSpeakers(const livekit::SpeakersChanged& speakers);
    void _onRemoteTrack(std::shared_ptr<MediaStreamTrack> track, QList<std::shared_ptr<MediaStream>> streams);
    void _attachPendingTracks(const std::shared_ptr<RoomParticipant>& participant);
    void _onServerMute(const QString& trackSid, bool muted);
    void _onDisconnected(livekit::DisconnectReason reason);
    QCoro::Task<> _publishMicrophone();
    QCoro::Task<> _publish(livekit::TrackSource source);
    std::shared_ptr<MediaStream>& _videoStream(livekit::TrackSource source);
    std::shared_ptr<TrackPublication>& _videoPublication(livekit::TrackSource source);
    // Opens a capture: the camera's or a screen's.
    using VideoOpener = std::function<QCoro::Task<std::shared_ptr<MediaStream>>()>;
    QCoro::Task<> _enableVideo(livekit::TrackSource source, VideoOpener open);
    QCoro::Task<> _unpublishVideo(livekit::TrackSource source);
    QCoro::Task<> _republishAfterRejoin();
    std::shared_ptr<RoomParticipant> _remoteBySid(const QString& sid) const;
    std::shared_ptr<RoomParticipant> _byIdentity(const QString& identity) const;
    void _clearRoster();
    void _sendSubscriptionPermission();

    std::shared_ptr<WebRtc> _engine;
    MediaRoomOptions _options;
    ReconnectPolicy _policy;
    RoomSession* _session = nullptr;
    QString _name;
    std::shared_ptr<RoomParticipant> _local;
    QList<std::shared_ptr<RoomParticipant>> _remotes;
    // Received tracks whose participant or publication the roster does not hold yet, by track sid.
    QHash<QString, std::shared_ptr<MediaStreamTrack>> _pendingTracks;
    std::shared_ptr<MediaStream> _microphoneStream;
    std::shared_ptr<TrackPublication> _microphone;
    bool _microphoneEnabled = false;
    std::shared_ptr<MediaStream> _cameraStream;
    std::shared_ptr<TrackPublication> _camera;
    std::shared_ptr<MediaStream> _screenStream;
    std::shared_ptr<TrackPublication> _screen;
    // Who may receive our tracks, once set: sent again after a rejoin.
    std::optional<livekit::SubscriptionPermission> _subscriptionPermission;
    bool _left = false;
    const std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The media-room plug-in: rooms on the registered WebRTC engine.
class LiveKitRooms : public MediaRooms {
    Q_OBJECT
public:
    // A null engine takes the registered one when a room is created.
    explicit LiveKitRooms(std::shared_ptr<WebRtc> engine = nullptr, ReconnectPolicy policy = {});
    std::shared_ptr<MediaRoom> createRoom(MediaRoomOptions options) override;

private:
    std::shared_ptr<WebRtc> _engine;
    ReconnectPolicy _policy;
};

class PluginRegistrar;
void RegisterMediaRoomsPlugin(PluginRegistrar* registrar);

} // namespace quorvel
