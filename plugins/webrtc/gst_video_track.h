#pragma once

#include "core/platform/web_rtc.h"

#include <QImage>
#include <QPointer>

#include <atomic>
#include <mutex>

typedef struct _GstElement GstElement;

namespace quorvel {

class GstWebRtc;
class GstVideoTrack;

inline constexpr const char* kVp8RtpCaps =
    "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000";

// What a video track shares with GStreamer's streaming threads: whether frames pass, and the way
// back to the track on the interface thread. It outlives the track while elements still hold it.
struct VideoFrameRelay {
    std::mutex mutex;
    // Cleared (under the mutex) when the track goes; frames arriving after that are dropped.
    GstVideoTrack* owner = nullptr;
    // A frame is on its way to the interface thread; the ones after it are skipped until it arrives.
    std::atomic<bool> pending{false};
    std::atomic<bool> enabled{true};
    std::atomic<bool> wanted{false};
};

// An appsink that turns each decoded or captured frame into an RGB picture for the relay's track, on
// its streaming thread: the interface thread only paints it.
GstElement* makeFrameSink(const std::shared_ptr<VideoFrameRelay>& relay);

// What local and received video tracks share: frames delivered into a video frame sink.
class GstVideoTrack : public VideoStreamTrack {
    Q_OBJECT
public:
    GstVideoTrack(QString id, std::shared_ptr<VideoFrameRelay> relay);
    ~GstVideoTrack() override;

    QString id() const override { return _id; }
    bool enabled() const override { return _relay->enabled; }
    void setEnabled(bool enabled) override;

    // On the interface thread: hands the frame to the sink.
    void deliver(const QImage& frame);

protected:
    // A local track builds its preview branch here the first time a sink is set.
    virtual void _sinkWanted() {}
    std::shared_ptr<VideoFrameRelay> _relay;
    bool _stopped = false;

private:
    void _videoSinkChanged() override;

    QString _id;
};

// A camera, screen or test picture, converted to the asked size and rate and encoded to VP8 once;
// every connection takes the encoded frames from its tee. A disabled track sends black frames.
class GstLocalVideoTrack : public GstVideoTrack {
    Q_OBJECT
public:
    GstLocalVideoTrack(GstWebRtc* engine, QString deviceId, QList<GstElement*> elements, GstElement* rawTee,
                       GstElement* encodedTee, std::shared_ptr<VideoFrameRelay> relay);
    ~GstLocalVideoTrack() override;

    void stop() override;
    QString deviceId() const override { return _deviceId; }

    GstElement* tee() const { return _encodedTee; }
    bool stopped() const { return _stopped; }

private:
    void _sinkWanted() override;

    QPointer<GstWebRtc> _engine;
    QString _deviceId;
    QList<GstElement*> _elements;
    GstElement* _rawTee;
    GstElement* _encodedTee;
    bool _previewBuilt = false;
};

// A received video track; disabled or stopped, it delivers no frames.
class GstRemoteVideoTrack : public GstVideoTrack {
    Q_OBJECT
public:
    using GstVideoTrack::GstVideoTrack;
    void stop() override;
    QString deviceId() const override { return {}; }
};

} // namespace quorvel
