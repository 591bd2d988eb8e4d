#pragma once

#include "core/platform/platform_plugin.h"
#include "core/platform/web_rtc.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

namespace quorvel {

// Why joining or staying in a media room failed. Its text is what a person reads (in English; the
// caller translates it).
class MediaRoomError : public std::runtime_error {
public:
    enum class Kind {
        Unreachable,  // no media server answered at the address
        TokenRefused, // the server answered 401 or 403 to the access token
        TimedOut,     // the join did not finish in time
        Lost,         // the signalling connection closed or stopped answering pings
    };

    // `status`: the HTTP status of the server's refusal (401, 403), 0 when there was none.
    MediaRoomError(Kind kind, const QString& text, int status = 0)
        : std::runtime_error(text.toStdString())
        , _kind(kind)
        , _status(status)
    {
    }
    Kind kind() const { return _kind; }
    QString text() const { return QString::fromUtf8(what()); }
    int status() const { return _status; }
    // The server did not take the token itself (401: expired, or not signed as it expects), which a
    // fresh token may mend; a 403 refuses who the token names.
    bool tokenUnaccepted() const { return _kind == Kind::TokenRefused && _status == 401; }

private:
    Kind _kind;
    int _status;
};

enum class TrackSource { Unknown, Camera, Microphone, ScreenShare, ScreenShareAudio };

// One track a participant publishes, as the room knows it. The room updates it in place; `track` is
// set once the media is there (published by this client, or received from the far end).
struct TrackPublication {
    QString sid;
    // "audio" or "video".
    QString kind;
    TrackSource source = TrackSource::Unknown;
    bool muted = false;
    std::shared_ptr<MediaStreamTrack> track;
};

// One participant of a room, kept up to date by the room.
struct RoomParticipant {
    QString sid;
    QString identity;
    QString name;
    // What the organisation attached to the participant's access token (free text; a call puts the
    // person's picture path here).
    QString metadata;
    bool isLocal = false;
    bool isSpeaking = false;
    // Linear, 0 to 1, as the media server last reported it.
    double audioLevel = 0.0;
    QList<std::shared_ptr<TrackPublication>> publications;
};

// What a room captures and publishes with. Settings the client cannot honour on this engine are kept
// as given and ignored.
struct MediaRoomOptions {
    struct VideoCapture {
        int width = 0;
        int height = 0;
        int frameRate = 0;
        int maxBitrate = 0;
    };
    // The microphone's device ("" follows the system) and its processing.
    AudioCaptureConstraints microphone;
    bool typingNoiseDetection = true;
    VideoCapture camera{1280, 720, 30, 1'700'000};
    bool userFacingCamera = true;
    VideoCapture screenShare{1920, 1080, 15, 2'500'000};
    QString videoCodec = QStringLiteral("vp8");
    bool simulcast = true;
    QString backupCodec = QStringLiteral("vp8");
    bool backupCodecSimulcast = true;
    int audioMaxBitrate = 48'000;
    bool dtx = true;
    bool red = true;
    bool preConnectBuffer = false;
    bool adaptiveStream = true;
    bool dynacast = true;
    bool stopLocalTrackOnUnpublish = true;
    bool endToEndEncryption = false;
    // Generated sound in place of the microphone, for tests and benchmarks.
    std::optional<SyntheticAudio> syntheticMicrophone;
    // A moving test picture in place of the camera, for tests and benchmarks.
    bool syntheticCamera = false;
    // Extra host addresses of the room's connections (loopback, for tests on one machine).
    QStringList localAddresses;
};

struct MediaRoomConnectOptions {
    // Every remote track is received without asking for it.
    bool autoSubscribe = true;
};

// One media room: the local participant, the remote ones, their tracks and the room's data messages.
// Everything runs on the interface thread; `changed` follows every change of what the room holds.
class MediaRoom : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString name() const = 0;
    // Null before the join and after leaving.
    virtual std::shared_ptr<RoomParticipant> localParticipant() const = 0;
    // In the order they joined.
    virtual QList<std::shared_ptr<RoomParticipant>> remoteParticipants() const = 0;
    // How many times the room tries to join again after losing its connection.
    virtual int maxReconnectAttempts() const = 0;

    // Throws MediaRoomError.
    virtual QCoro::Task<> connect(QString url, QString token, MediaRoomConnectOptions options) = 0;
    // Leaves the room; `disconnected` reports "CLIENT_INITIATED".
    virtual QCoro::Task<> disconnect() = 0;
    // Releases the captures; the room is of no further use.
    virtual QCoro::Task<> dispose() = 0;

    // Publishes the microphone the first time, then mutes and unmutes it. Throws std::runtime_error.
    virtual QCoro::Task<> setMicrophoneEnabled(bool enabled) = 0;
    // Publishes the camera, or stops and unpublishes it. Throws std::runtime_error.
    virtual QCoro::Task<> setCameraEnabled(bool enabled) = 0;
    // Publishes a screen or window of the desktop (a source id of the engine's desktop sources; "" for
    // the whole first screen) at the room's screen-share size, rate and bitrate, or stops and unpublishes
    // it. Published again after a rejoin. Throws std::runtime_error.
    virtual QCoro::Task<> setScreenShareEnabled(bool enabled, QString sourceId) = 0;
    // Sends to every participant of the room. Throws std::runtime_error, also when the packet is larger
    // than the room's data channel carries: nothing of it is sent then.
    virtual QCoro::Task<> publishData(QByteArray payload, QString topic, bool reliable) = 0;
    // Who may receive this client's tracks: everyone, or only the participants with these identities (all
    // of their tracks each). Kept for the rest of the session, a rejoin included. Throws std::runtime_error.
    virtual QCoro::Task<> setTrackSubscriptionPermissions(bool allParticipants, QStringList identities) = 0;

Q_SIGNALS:
    void changed();
    // The connection is being resumed in place (ICE restart).
    void resuming();
    // The connection is gone and the room is being joined again.
    void reconnecting();
    void reconnectAttempt(int attempt, int maximum);
    void reconnected();
    // The room is left for good: by this client, by the server, or after the last attempt to rejoin.
    // The reason's name ("CLIENT_INITIATED", "JOIN_FAILURE", ...).
    void disconnected(const QString& reason);
    void participantConnected(std::shared_ptr<quorvel::RoomParticipant> participant);
    void participantDisconnected(std::shared_ptr<quorvel::RoomParticipant> participant);
    void trackSubscribed(std::shared_ptr<quorvel::RoomParticipant> participant,
                         std::shared_ptr<quorvel::TrackPublication> publication);
    void trackUnsubscribed(std::shared_ptr<quorvel::RoomParticipant> participant,
                           std::shared_ptr<quorvel::TrackPublication> publication);
    void trackMuted(std::shared_ptr<quorvel::RoomParticipant> participant,
                    std::shared_ptr<quorvel::TrackPublication> publication);
    void trackUnmuted(std::shared_ptr<quorvel::RoomParticipant> participant,
                      std::shared_ptr<quorvel::TrackPublication> publication);
    void activeSpeakersChanged();
    // `sender` is null when the sender is not a participant the room knows.
    void dataReceived(const QByteArray& payload, const QString& topic,
                      std::shared_ptr<quorvel::RoomParticipant> sender);
};

// The media-room client.
class MediaRooms : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "media_rooms";
    using PlatformPlugin::PlatformPlugin;

    virtual std::shared_ptr<MediaRoom> createRoom(MediaRoomOptions options) = 0;
};

} // namespace quorvel
