#pragma once

#include "core/platform/web_rtc.h"

#include <QHash>
#include <QPointer>
#include <QSize>
#include <chrono>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>

typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;
typedef struct _GstDevice GstDevice;
typedef struct _GstStructure GstStructure;

namespace quorvel {

class PluginRegistrar;
class GstWebRtc;

// Turns a function pointer into the type GLib's signal API takes (through void(*)(), which every
// function type may be cast to without a warning).
template <class F> inline void (*glibCallback(F f))()
{
    return reinterpret_cast<void (*)()>(f);
}

// A new element of `factory`; throws when the plug-in that has it is not installed.
GstElement* makeElement(const char* factory, const QString& name = {});
// Adds the elements to the pipeline, held out of its state changes until started, and links them in
// order; throws when two do not link.
void addAndLink(GstElement* pipeline, const QList<GstElement*>& chain);
// Starts a chain of elements, linked in order, with the pipeline from its far end: an element that
// pushes into one not started yet is answered "flushing", and its stream (a source's, or through a tee
// the source's) stops for good.
void startDownstreamFirst(const QList<GstElement*>& chain);
// Starts `branch`, added and linked in order, and only then feeds it from `from`, which may be running
// (a track's or the playout's tee).
void feedBranch(GstElement* from, const QList<GstElement*>& branch);
// Adds `branch` to the pipeline, links it in order and feeds it from `from` (see feedBranch).
void addBranch(GstElement* pipeline, GstElement* from, const QList<GstElement*>& branch);
// Unlinks the elements from the tees that feed them and gives those outputs back. Whatever stops a
// branch must do this first: a branch that stops while still linked answers the tee "flushing", and the
// tee then stops its source for every other branch too.
void cutFeeds(const QList<GstElement*>& elements);
// Stops and removes the elements, giving back the request pads they held on other elements (a
// mixer's inputs, a tee's outputs): a mixer input left behind would hold the mixer up.
void removeFromPipeline(GstElement* pipeline, const QList<GstElement*>& elements);
// What an appsink receiving 48 kHz mono 16-bit audio gets, as a tap; it must outlive the appsink's
// streaming.
std::shared_ptr<PlayoutTap> tapAppSink(GstElement* appsink);
// A capsfilter that lets only `caps` through.
GstElement* makeCapsFilter(const char* caps);
// Visits each device of the given classes ("Audio/Source", "Video/Source", ...) the system lists now,
// with its properties (null when it has none).
void forEachDevice(std::initializer_list<const char*> classes,
                   const std::function<void(GstDevice*, const GstStructure*)>& visit);
inline constexpr const char* kRawAudioCaps =
    "audio/x-raw,format=S16LE,rate=48000,channels=1,layout=interleaved";
// Opus is always announced with two channels ("OPUS/48000/2"), whatever it carries; a description
// without the channel count is refused by other engines.
inline constexpr const char* kOpusRtpCaps = "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,"
                                            "clock-rate=48000,encoding-params=(string)2";
// What we send: the encoder leaves silence out (DTX), and the line we offer says so ("usedtx=1"), as the
// media server is told when a track is published.
inline constexpr const char* kOpusSendRtpCaps =
    "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,"
    "clock-rate=48000,encoding-params=(string)2,usedtx=(string)1";

// Peaks that the level elements report, kept for the last statistics window, by element name.
class LevelBoard {
public:
    static constexpr std::chrono::milliseconds kWindow{400};
    void record(const QString& element, double linearPeak);
    // The largest peak of these elements within the window; 0 when none reported.
    double peak(const QStringList& elements) const;
    // Milliseconds since the element last reported, or -1 when it never did.
    qint64 silenceMs(const QString& element) const;

private:
    struct Sample {
        qint64 atMs;
        double peak;
    };
    mutable std::mutex _mutex;
    QHash<QString, std::deque<Sample>> _samples;
};

// One local audio track: a capture (or generated sound) processed and encoded once; every connection
// takes the encoded packets from its tee.
class GstLocalTrack : public MediaStreamTrack {
    Q_OBJECT
public:
    GstLocalTrack(GstWebRtc* engine, QString id, QString deviceId, QList<GstElement*> elements,
                  GstElement* source, GstElement* volume, GstElement* tee, QString levelName, bool synthetic);
    ~GstLocalTrack() override;

    QString id() const override { return _id; }
    QString kind() const override { return QStringLiteral("audio"); }
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;
    void stop() override;
    QString deviceId() const override { return _deviceId; }

    GstElement* tee() const { return _tee; }
    QString levelName() const { return _levelName; }
    bool stopped() const { return _stopped; }
    // Moves the running capture to another input ("" follows the system, whose current choice is
    // `systemDefault`), keeping the track.
    void moveToDevice(const QString& deviceId, const QString& systemDefault);

private:
    QPointer<GstWebRtc> _engine;
    QString _id;
    QString _deviceId;
    QList<GstElement*> _elements;
    GstElement* _source;
    GstElement* _volume;
    GstElement* _tee;
    QString _levelName;
    bool _synthetic;
    bool _enabled = true;
    bool _stopped = false;
};

// A received audio track: its volume element plays or silences it.
class GstRemoteTrack : public MediaStreamTrack {
    Q_OBJECT
public:
    GstRemoteTrack(QString id, GstElement* volume);
    ~GstRemoteTrack() override;
    QString id() const override { return _id; }
    QString kind() const override { return QStringLiteral("audio"); }
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;
    void stop() override;
    QString deviceId() const override { return {}; }

private:
    QString _id;
    GstElement* _volume;
    bool _enabled = true;
};

class GstMediaStream : public MediaStream {
    Q_OBJECT
public:
    GstMediaStream(QString id, QList<std::shared_ptr<MediaStreamTrack>> tracks);
    QString id() const override { return _id; }
    QList<std::shared_ptr<MediaStreamTrack>> tracks() const override { return _tracks; }
    void dispose() override;
    // A connection's stream gains the tracks that arrive after the first.
    void append(std::shared_ptr<MediaStreamTrack> track) { _tracks << std::move(track); }

private:
    QString _id;
    QList<std::shared_ptr<MediaStreamTrack>> _tracks;
};

class GstWebRtc : public WebRtc {
    Q_OBJECT
public:
    GstWebRtc();
    ~GstWebRtc() override;

    QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(AudioCaptureConstraints constraints) override;
    QCoro::Task<std::shared_ptr<MediaStream>>
    createSyntheticStream(SyntheticAudio source, AudioCaptureConstraints constraints) override;
    QCoro::Task<std::shared_ptr<MediaStream>> getUserVideo(VideoCaptureConstraints constraints) override;
    QCoro::Task<std::shared_ptr<MediaStream>> getDisplayMedia(QString sourceId,
                                                              VideoCaptureConstraints constraints) override;
    QCoro::Task<std::shared_ptr<MediaStream>>
    createSyntheticVideo(VideoCaptureConstraints constraints) override;
    QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() override;
    QCoro::Task<> selectAudioInput(QString deviceId) override;
    QCoro::Task<> selectAudioOutput(QString deviceId) override;
    QCoro::Task<> setSpeakerphoneOn(bool on) override;
    QCoro::Task<std::shared_ptr<RtcPeerConnection>>
    createPeerConnection(RtcConfiguration configuration) override;
    std::shared_ptr<PlayoutTap> tapPlayout() override;

    // For the connections of this engine.
    GstElement* pipeline();
    GstElement* mixer();
    LevelBoard& levels() { return _levels; }
    QString uniqueName(const QString& prefix);
    // The sound server's current default input by its device id; "" when there is no sound server.
    QString defaultSourceName();

private:
    std::shared_ptr<MediaStream> _capture(GstElement* source, const QString& deviceId,
                                          const AudioCaptureConstraints& constraints, bool synthetic);
    // Converts the source's frames to `size` at the constraints' rate and encodes them.
    std::shared_ptr<MediaStream> _captureVideo(QList<GstElement*> source, const QString& deviceId,
                                               const VideoCaptureConstraints& constraints, QSize size);
    void _start();
    void _buildPlayout();
    // The sound server's output, or without one a sink that keeps to the clock.
    GstElement* _outputSinkOrClock();
    static int _onBusMessage(GstBus* bus, GstMessage* message, void* self);

    GstElement* _pipeline = nullptr;
    GstElement* _mixer = nullptr;
    GstElement* _playoutTee = nullptr;
    GstElement* _outputSink = nullptr;
    std::shared_ptr<PlayoutTap> _tap;
    bool _tapOnly = false;
    LevelBoard _levels;
    QString _inputDevice;
    QString _outputDevice;
    QString _probeName;
    QList<QPointer<GstLocalTrack>> _captures;
    int _counter = 0;
};

// The cameras (kind "videoinput"), by a device path that stays the same across restarts where the
// system gives one.
QList<MediaDeviceInfo> videoInputDevices();

void RegisterWebRtcPlugin(PluginRegistrar* registrar);

} // namespace quorvel
