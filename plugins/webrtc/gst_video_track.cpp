#include "gst_video_track.h"

#include "gst_web_rtc.h"

#include <QUuid>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <array>
#include <cstring>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

void releaseRelay(gpointer data)
{
    delete static_cast<std::shared_ptr<VideoFrameRelay>*>(data);
}

// The engine's pictures are QImage::Format_RGB32: one native 32-bit word 0xffRRGGBB per pixel.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr GstVideoFormat kPictureFormat = GST_VIDEO_FORMAT_BGRA;
#else
constexpr GstVideoFormat kPictureFormat = GST_VIDEO_FORMAT_ARGB;
#endif

// What one appsink keeps between frames, on its streaming thread: its track's relay, a converter for
// the frames' current format and size, and the pictures it filled last. A picture the interface has
// let go of is filled again: fresh memory for every frame would be faulted in page by page.
class FramePictures {
public:
    explicit FramePictures(std::shared_ptr<VideoFrameRelay> relay) : relay(std::move(relay)) {}
    ~FramePictures()
    {
        if (_converter)
            gst_video_converter_free(_converter);
    }
    FramePictures(const FramePictures&) = delete;
    FramePictures& operator=(const FramePictures&) = delete;

    // The sample as an opaque RGB picture; null when it cannot be converted.
    QImage convert(GstSample* sample)
    {
        GstVideoInfo info;
        GstCaps* caps = gst_sample_get_caps(sample);
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (!caps || !buffer || !gst_video_info_from_caps(&info, caps) || !_prepare(info))
            return {};
        QImage& picture = _unusedPicture(QSize(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)));
        if (picture.isNull())
            return {};
        GstVideoFrame from;
        if (!gst_video_frame_map(&from, &info, buffer, GST_MAP_READ))
            return {};
        // The converter writes straight into the picture (rows of four bytes a pixel on both sides).
        GstBuffer* into =
            gst_buffer_new_wrapped_full(GstMemoryFlags(0), picture.bits(), size_t(picture.sizeInBytes()), 0,
                                        size_t(picture.sizeInBytes()), nullptr, nullptr);
        GstVideoFrame to;
        const bool mapped = gst_video_frame_map(&to, &_to, into, GST_MAP_WRITE);
        if (mapped) {
            gst_video_converter_frame(_converter, &from, &to);
            gst_video_frame_unmap(&to);
        }
        gst_buffer_unref(into);
        gst_video_frame_unmap(&from);
        return mapped ? picture : QImage();
    }

    const std::shared_ptr<VideoFrameRelay> relay;

private:
    bool _prepare(const GstVideoInfo& from)
    {
        if (_converter && gst_video_info_is_equal(&from, &_from))
            return true;
        if (_converter)
            gst_video_converter_free(_converter);
        _converter = nullptr;
        gst_video_info_init(&_to);
        if (!gst_video_info_set_format(&_to, kPictureFormat, guint(GST_VIDEO_INFO_WIDTH(&from)),
                                       guint(GST_VIDEO_INFO_HEIGHT(&from))))
            return false;
        // The converter changes the pixels' format only: rate, pixel shape and interlacing as they come.
        GST_VIDEO_INFO_FPS_N(&_to) = GST_VIDEO_INFO_FPS_N(&from);
        GST_VIDEO_INFO_FPS_D(&_to) = GST_VIDEO_INFO_FPS_D(&from);
        GST_VIDEO_INFO_PAR_N(&_to) = GST_VIDEO_INFO_PAR_N(&from);
        GST_VIDEO_INFO_PAR_D(&_to) = GST_VIDEO_INFO_PAR_D(&from);
        GST_VIDEO_INFO_INTERLACE_MODE(&_to) = GST_VIDEO_INFO_INTERLACE_MODE(&from);
        // The frames carry no alpha, so the converter sets it opaque; its defaults keep its fast paths.
        _converter = gst_video_converter_new(&from, &_to, nullptr);
        _from = from;
        return _converter != nullptr;
    }

    // A picture of this size that nothing else holds now, or a new one in place of the older.
    QImage& _unusedPicture(QSize size)
    {
        for (QImage& picture : _pictures) {
            if (picture.size() == size && picture.isDetached()) {
                // The interface thread's last read of it happens before its reference went.
                std::atomic_thread_fence(std::memory_order_acquire);
                return picture;
            }
        }
        QImage& replaced = _pictures[_next];
        _next = (_next + 1) % _pictures.size();
        replaced = QImage(size, QImage::Format_RGB32);
        return replaced;
    }

    GstVideoConverter* _converter = nullptr;
    GstVideoInfo _from{};
    GstVideoInfo _to{};
    // One on screen, one on its way there.
    std::array<QImage, 2> _pictures;
    size_t _next = 0;
};

void releaseFramePictures(gpointer data)
{
    delete static_cast<FramePictures*>(data);
}

GstFlowReturn onFrame(GstAppSink* sink, gpointer data)
{
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    auto& pictures = *static_cast<FramePictures*>(data);
    const std::shared_ptr<VideoFrameRelay>& relay = pictures.relay;
    // Converted only when someone watches, and never more than one frame waiting for the interface
    // thread: a busy interface skips frames instead of piling them up.
    if (relay->wanted && relay->enabled && !relay->pending.exchange(true)) {
        const QImage picture = pictures.convert(sample);
        std::lock_guard lock(relay->mutex);
        if (GstVideoTrack* owner = relay->owner; owner && !picture.isNull()) {
            QMetaObject::invokeMethod(
                owner, [owner, picture] { owner->deliver(picture); }, Qt::QueuedConnection);
        } else {
            relay->pending = false;
        }
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// Paints each frame black while the track is disabled: the far end keeps receiving a picture, as a
// browser's disabled camera does, and its decoder keeps its state.
GstPadProbeReturn blackWhileDisabled(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    const std::shared_ptr<VideoFrameRelay>& relay = *static_cast<std::shared_ptr<VideoFrameRelay>*>(data);
    if (relay->enabled)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    GstVideoInfo videoInfo;
    const bool known = caps && gst_video_info_from_caps(&videoInfo, caps);
    if (caps)
        gst_caps_unref(caps);
    if (!known)
        return GST_PAD_PROBE_OK;
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &videoInfo, buffer, GST_MAP_WRITE))
        return GST_PAD_PROBE_OK;
    // I420: black luma is 16, neutral chroma 128.
    for (guint plane = 0; plane < GST_VIDEO_FRAME_N_PLANES(&frame); ++plane) {
        auto* data = static_cast<uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane));
        const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane);
        const int rows = GST_VIDEO_FRAME_COMP_HEIGHT(&frame, plane);
        std::memset(data, plane == 0 ? 16 : 128, size_t(stride) * size_t(rows));
    }
    gst_video_frame_unmap(&frame);
    return GST_PAD_PROBE_OK;
}

} // namespace

GstElement* makeFrameSink(const std::shared_ptr<VideoFrameRelay>& relay)
{
    GstElement* sink = makeElement("appsink");
    GstCaps* caps = gst_caps_from_string("video/x-raw,format=I420");
    g_object_set(sink, "caps", caps, "sync", TRUE, "emit-signals", FALSE, "max-buffers", 2u, "drop", TRUE,
                 nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &onFrame;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new FramePictures(relay),
                               &releaseFramePictures);
    return sink;
}

// --- shared

GstVideoTrack::GstVideoTrack(QString id, std::shared_ptr<VideoFrameRelay> relay)
    : _relay(std::move(relay))
    , _id(std::move(id))
{
    std::lock_guard lock(_relay->mutex);
    _relay->owner = this;
}

GstVideoTrack::~GstVideoTrack()
{
    std::lock_guard lock(_relay->mutex);
    _relay->owner = nullptr;
}

void GstVideoTrack::setEnabled(bool enabled)
{
    if (!_stopped)
        _relay->enabled = enabled;
}

void GstVideoTrack::_videoSinkChanged()
{
    const bool wanted = videoSink() != nullptr;
    _relay->wanted = wanted;
    if (wanted && !_stopped)
        _sinkWanted();
}

void GstVideoTrack::deliver(const QImage& frame)
{
    if (!_stopped && _relay->enabled)
        _present(frame);
    // Cleared once the sink holds the frame, so that the picture it replaced is free to be filled again.
    _relay->pending = false;
}

// --- local

GstLocalVideoTrack::GstLocalVideoTrack(GstWebRtc* engine, QString deviceId, QList<GstElement*> elements,
                                       GstElement* rawTee, GstElement* encodedTee,
                                       std::shared_ptr<VideoFrameRelay> relay)
    : GstVideoTrack(QUuid::createUuid().toString(QUuid::WithoutBraces), std::move(relay))
    , _engine(engine)
    , _deviceId(std::move(deviceId))
    , _elements(std::move(elements))
    , _rawTee(rawTee)
    , _encodedTee(encodedTee)
{
    GstPad* pad = gst_element_get_static_pad(_rawTee, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &blackWhileDisabled,
                      new std::shared_ptr<VideoFrameRelay>(_relay), &releaseRelay);
    gst_object_unref(pad);
}

GstLocalVideoTrack::~GstLocalVideoTrack()
{
    stop();
}

void GstLocalVideoTrack::stop()
{
    if (_stopped)
        return;
    _stopped = true;
    _relay->enabled = false;
    if (!_engine)
        return;
    removeFromPipeline(_engine->pipeline(), _elements);
    _elements.clear();
}

void GstLocalVideoTrack::_sinkWanted()
{
    // The preview branch is built on first use: without a sink the captured frames are not copied.
    if (!_engine || _previewBuilt)
        return;
    GstElement* queue = makeElement("queue");
    g_object_set(queue, "leaky", 2 /* downstream */, "max-size-buffers", 2u, nullptr);
    GstElement* sink = makeFrameSink(_relay);
    // The preview shows what is captured; it need not wait for the clock.
    g_object_set(sink, "sync", FALSE, nullptr);
    GstElement* pipeline = _engine->pipeline();
    addBranch(pipeline, _rawTee, {queue, sink});
    _elements << queue << sink;
    _previewBuilt = true;
}

// --- remote

void GstRemoteVideoTrack::stop()
{
    _stopped = true;
    _relay->enabled = false;
}

} // namespace quorvel
