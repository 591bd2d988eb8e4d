#pragma once

#include "core/platform/platform_plugin.h"
#include "core/platform/video_frame_sink.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <memory>
#include <vector>

namespace quorvel {

// One capture or playback device as the engine lists it. `kind` is "audioinput", "audiooutput" or
// "videoinput"; `deviceId` is stable across runs, so a remembered choice finds its device again.
struct MediaDeviceInfo {
    QString deviceId;
    QString label;
    QString kind;
};

// What a microphone capture asks for. An empty `deviceId` captures from the system's choice.
struct AudioCaptureConstraints {
    bool echoCancellation = true;
    bool noiseSuppression = true;
    bool autoGainControl = true;
    bool highPassFilter = true;
    QString deviceId;
};

// A generated sound in place of a microphone, for tests and benchmarks. Never listed as a device.
struct SyntheticAudio {
    enum class Kind { Tone, Click, Silence };
    Kind kind = Kind::Tone;
    // Tone: its frequency; Click: clicks per second.
    double frequency = 440.0;
    // Linear peak, 0 to 1.
    double amplitude = 0.5;
};

// What a camera, screen or generated video capture asks for. A camera and a generated picture are sent
// at this size and rate; a screen keeps its own shape and is made smaller only to fit within the size.
// The encoder stays under `maxBitrate` (bits per second).
struct VideoCaptureConstraints {
    QString deviceId;
    int width = 1280;
    int height = 720;
    int frameRate = 30;
    int maxBitrate = 1700000;
};

class MediaStreamTrack : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QString id() const = 0;
    // "audio" or "video".
    virtual QString kind() const = 0;
    virtual bool enabled() const = 0;
    // A disabled local track sends silence; a disabled remote track is not played.
    virtual void setEnabled(bool enabled) = 0;
    // Ends the track for good; it sends and plays nothing afterwards.
    virtual void stop() = 0;
    // The device the track captures from now ("" for remote and synthetic tracks).
    virtual QString deviceId() const = 0;
};

// A local or received video track; a disabled local one sends black frames. Its frames can be shown
// through a video frame sink (a local one's as captured, before encoding).
class VideoStreamTrack : public MediaStreamTrack {
    Q_OBJECT
public:
    using MediaStreamTrack::MediaStreamTrack;
    QString kind() const override { return QStringLiteral("video"); }
    // Frames go to `sink` on the interface thread from now on, and to no other sink: a track feeds one
    // at a time. When the interface is busy, frames in between are skipped rather than queued. A
    // disabled or stopped track delivers none; null, or the sink's destruction, ends the delivery.
    void setVideoSink(VideoFrameSink* sink);
    // Ends the delivery only while the frames still go to `sink`: a view that another view has taken
    // the track from leaves the track to it.
    void releaseVideoSink(const VideoFrameSink* sink);
    VideoFrameSink* videoSink() const { return _videoSink; }

protected:
    // The sink has changed (`videoSink()` is null when there is none now).
    virtual void _videoSinkChanged() {}
    // On the interface thread: hands the frame to the sink, if there is one.
    void _present(const QImage& frame);

private:
    QPointer<VideoFrameSink> _videoSink;
};

class MediaStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QString id() const = 0;
    virtual QList<std::shared_ptr<MediaStreamTrack>> tracks() const = 0;
    // Stops every track and releases what the stream holds.
    virtual void dispose() = 0;
};

struct RtcSessionDescription {
    // "offer" or "answer".
    QString type;
    QString sdp;
};

struct RtcIceCandidate {
    QString candidate;
    QString sdpMid;
    int sdpMLineIndex = 0;
};

// One STUN or TURN server: "stun:host:port" or "turn:host:port" / "turns:host:port", with the TURN
// user name and password.
struct RtcIceServer {
    QString urls;
    QString username;
    QString credential;
};

struct RtcConfiguration {
    QList<RtcIceServer> iceServers;
    QString sdpSemantics = QStringLiteral("unified-plan");
    // Extra local addresses offered as host candidates. The ICE agent leaves the loopback interface out,
    // so two engines on one machine without a network only meet when "127.0.0.1" is listed here.
    QStringList localAddresses;
    // A connection that receives nothing for this long, or whose far end reports no progress, reports
    // `failed`; its owner makes a new one. Zero keeps the engine's default (kStallTimeout).
    std::chrono::milliseconds stallTimeout{0};
};

enum class RtcPeerConnectionState { New, Connecting, Connected, Disconnected, Failed, Closed };
enum class RtcIceConnectionState { New, Checking, Connected, Completed, Failed, Disconnected, Closed };

// The names the log lines use ("connected", "failed", ...).
QString rtcStateName(RtcPeerConnectionState state);
QString rtcStateName(RtcIceConnectionState state);

// One statistics report: its id, its type ("inbound-rtp", "media-source", ...) and its values.
struct RtcStatsReport {
    QString id;
    QString type;
    QVariantMap values;
};

struct RtcDataChannelInit {
    bool ordered = true;
    // Negative: retransmit until delivered. Zero with `ordered` false: a lossy channel.
    int maxRetransmits = -1;
};

class RtcDataChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QString label() const = 0;
    virtual bool isOpen() const = 0;
    // Throws std::runtime_error when the channel does not take the message: it is not open, or the
    // message is larger than the channel carries (what both ends accept, 64 KiB at least).
    virtual void send(const QString& text) = 0;
    // A binary message (the far end receives it as bytes, not as text). Throws as `send` does.
    virtual void sendBinary(const QByteArray& data) = 0;
    virtual void close() = 0;

Q_SIGNALS:
    void opened();
    void textReceived(const QString& text);
    void binaryReceived(const QByteArray& data);
    void closed();
};

// One peer connection. Its signals come on the thread that created it.
class RtcPeerConnection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Sends the track to the far end from now on, as part of `stream`.
    virtual void addTrack(std::shared_ptr<MediaStreamTrack> track, std::shared_ptr<MediaStream> stream) = 0;
    // Stops sending the track; the track itself keeps running. Its line is inactive in the next
    // description, so the far end learns of it once the owner negotiates again; the line is not used
    // again, and a track added later gets a line of its own. A track the connection does not send is
    // ignored.
    virtual void removeTrack(std::shared_ptr<MediaStreamTrack> track) = 0;
    // Options as the web API has them ("offerToReceiveAudio", "offerToReceiveVideo").
    virtual QCoro::Task<RtcSessionDescription> createOffer(QVariantMap options) = 0;
    virtual QCoro::Task<RtcSessionDescription> createAnswer(QVariantMap options) = 0;
    virtual QCoro::Task<> setLocalDescription(RtcSessionDescription description) = 0;
    virtual QCoro::Task<> setRemoteDescription(RtcSessionDescription description) = 0;
    virtual QCoro::Task<> addCandidate(RtcIceCandidate candidate) = 0;
    // The engine's reports, plus "inbound-rtp" and "media-source" reports whose "audioLevel" is the
    // linear peak (0 to 1) of the received and the sent audio over the last 400 ms.
    virtual QCoro::Task<QList<RtcStatsReport>> getStats() = 0;
    virtual std::shared_ptr<RtcDataChannel> createDataChannel(const QString& label,
                                                              RtcDataChannelInit init) = 0;
    virtual RtcPeerConnectionState connectionState() const = 0;
    virtual RtcIceConnectionState iceConnectionState() const = 0;
    // Ends the connection; it reports `closed` and nothing after that.
    virtual void close() = 0;

Q_SIGNALS:
    void iceCandidate(const quorvel::RtcIceCandidate& candidate);
    void trackAdded(std::shared_ptr<quorvel::MediaStreamTrack> track,
                    QList<std::shared_ptr<quorvel::MediaStream>> streams);
    void iceConnectionStateChanged(quorvel::RtcIceConnectionState state);
    void connectionStateChanged(quorvel::RtcPeerConnectionState state);
    void dataChannelAdded(std::shared_ptr<quorvel::RtcDataChannel> channel);
};

// Receives what the engine would play, mixed, as 48 kHz mono samples; for tests and benchmarks.
class PlayoutTap {
public:
    virtual ~PlayoutTap() = default;
    // The samples played since the last call, oldest first. Safe from any thread.
    virtual std::vector<float> takeSamples() = 0;
};

// The WebRTC engine: captures, devices and peer connections. Everything runs on the thread that
// registered it (the interface thread); failures are thrown as std::runtime_error.
class WebRtc : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "webrtc";
    static constexpr std::chrono::milliseconds kStallTimeout{10000};
    static constexpr int kSampleRate = 48000;

    using PlatformPlugin::PlatformPlugin;

    // Opens the microphone. Throws when no capture can be opened.
    virtual QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(AudioCaptureConstraints constraints) = 0;
    // A stream of generated sound, processed like a capture with the given constraints.
    virtual QCoro::Task<std::shared_ptr<MediaStream>>
    createSyntheticStream(SyntheticAudio source, AudioCaptureConstraints constraints) = 0;
    // Opens a camera ("videoinput" device id; "" for the system's first). Throws when it cannot be opened.
    virtual QCoro::Task<std::shared_ptr<MediaStream>> getUserVideo(VideoCaptureConstraints constraints) = 0;
    // Captures a screen ("screen:<number>") or a window ("window:<X11 window id>", decimal or 0x-hex) of
    // the desktop the application shows on. Throws for an unknown source or when there is no desktop.
    virtual QCoro::Task<std::shared_ptr<MediaStream>>
    getDisplayMedia(QString sourceId, VideoCaptureConstraints constraints) = 0;
    // A moving test picture in place of a camera, for tests and benchmarks. Never listed as a device.
    virtual QCoro::Task<std::shared_ptr<MediaStream>>
    createSyntheticVideo(VideoCaptureConstraints constraints) = 0;
    virtual QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() = 0;
    // Moves running captures (same tracks) and later ones to this input; "" follows the system.
    virtual QCoro::Task<> selectAudioInput(QString deviceId) = 0;
    virtual QCoro::Task<> selectAudioOutput(QString deviceId) = 0;
    // Phones switch between earpiece and loudspeaker; desktops have only the chosen output.
    virtual QCoro::Task<> setSpeakerphoneOn(bool on) = 0;
    virtual QCoro::Task<std::shared_ptr<RtcPeerConnection>>
    createPeerConnection(RtcConfiguration configuration) = 0;
    // From now on remote audio goes to the returned tap instead of the output device.
    virtual std::shared_ptr<PlayoutTap> tapPlayout() = 0;
};

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::RtcIceCandidate)
