#include "gst_video_track.h"

#include "gst_web_rtc.h"

#include <QUuid>
#include <QVideoFrameFormat>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

void releaseRelay(gpointer data)
{
    delete static_cast<std::shared_ptr<VideoFrameRelay>*>(data);
}

// The three planes of an I420 frame, copied row by row: GStreamer's and Qt's strides may differ.
QVideoFrame toVideoFrame(GstSample* sample)
{
    GstVideoInfo info;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps) ||
        GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_I420)
        return {};
    GstVideoFrame mapped;
    if (!gst_video_frame_map(&mapped, &info, buffer, GST_MAP_READ))
        return {};
    const QSize size(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_YUV420P));
    if (frame.map(QVideoFrame::WriteOnly)) {
        for (int plane = 0; plane < 3; ++plane) {
            const auto* from = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, plane));
            const int fromStride = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, plane);
            uchar* to = frame.bits(plane);
            const int toStride = frame.bytesPerLine(plane);
            const int rows = GST_VIDEO_FRAME_COMP_HEIGHT(&mapped, plane);
            const int bytes =
                std::min(GST_VIDEO_FRAME_COMP_WIDTH(&mapped, plane), std::min(fromStride, toStride));
            for (int row = 0; row < rows; ++row)
                std::memcpy(to + qsizetype(row) * toStride, from + qsizetype(row) * fromStride,
                            size_t(bytes));
        }
        frame.unmap();
    } else {
        frame = {};
    }
    gst_video_frame_unmap(&mapped);
    return frame;
}

GstFlowReturn onFrame(GstAppSink* sink, gpointer data)
{
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    const std::shared_ptr<VideoFrameRelay>& relay = *static_cast<std::shared_ptr<VideoFrameRelay>*>(data);
    // Converted only when someone watches, and never more than one frame waiting for the interface
    // thread: a busy interface skips frames instead of piling them up.
    if (relay->wanted && relay->enabled && !relay->pending.exchange(true)) {
        const QVideoFrame frame = toVideoFrame(sample);
        std::lock_guard lock(relay->mutex);
        if (GstVideoTrack* owner = relay->owner; owner && frame.isValid()) {
            QMetaObject::invokeMethod(
                owner, [owner, frame] { owner->deliver(frame); }, Qt::QueuedConnection);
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
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new std::shared_ptr<VideoFrameRelay>(relay),
                               &releaseRelay);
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

void GstVideoTrack::setVideoSink(QVideoSink* sink)
{
    _sink = sink;
    _relay->wanted = sink != nullptr;
    if (sink && !_stopped)
        _sinkWanted();
}

void GstVideoTrack::deliver(const QVideoFrame& frame)
{
    _relay->pending = false;
    if (_sink && !_stopped && _relay->enabled)
        _sink->setVideoFrame(frame);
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
