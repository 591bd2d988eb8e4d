#include "desktop_monitors.h"
#include "gst_video_track.h"
#include "gst_web_rtc.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <gst/gst.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

GstElement* makeVideoCaps(const QString& caps)
{
    return makeCapsFilter(caps.toUtf8().constData());
}

// The link under /dev/v4l/by-id that leads to `path`: it names the camera, not the order in which
// the system found it.
QString stableCameraPath(const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QFileInfoList links = QDir(u"/dev/v4l/by-id"_s).entryInfoList(QDir::System | QDir::Files);
    for (const QFileInfo& link : links) {
        if (!target.isEmpty() && link.canonicalFilePath() == target)
            return link.absoluteFilePath();
    }
    return path;
}

// A screen keeps its shape: made smaller to fit within the asked size, never larger.
QSize fitWithin(QSize source, const VideoCaptureConstraints& constraints)
{
    const QSize bounds(std::max(2, constraints.width), std::max(2, constraints.height));
    if (source.width() <= bounds.width() && source.height() <= bounds.height())
        return source;
    const QSize scaled = source.scaled(bounds, Qt::KeepAspectRatio);
    // Even sides: the encoder's colour planes are half the size of the picture.
    return {std::max(2, scaled.width() & ~1), std::max(2, scaled.height() & ~1)};
}

// The X display name of screen `number` of the display the application shows on (":1" and screen 2
// give ":1.2").
QString screenDisplayName(int number)
{
    QString display = qEnvironmentVariable("DISPLAY");
    const qsizetype colon = display.lastIndexOf(u':');
    const qsizetype dot = display.indexOf(u'.', colon + 1);
    if (colon >= 0 && dot > colon)
        display.truncate(dot);
    return display + u'.' + QString::number(number);
}

// Opens the source far enough to learn the size of what it captures; throws when it cannot open.
QSize openedSize(GstElement* source)
{
    if (gst_element_set_state(source, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(source, GST_STATE_NULL);
        gst_object_unref(source);
        throw std::runtime_error("NotReadableError: the screen cannot be captured");
    }
    GstPad* pad = gst_element_get_static_pad(source, "src");
    GstCaps* caps = gst_pad_query_caps(pad, nullptr);
    gst_object_unref(pad);
    int width = 0, height = 0;
    if (caps && !gst_caps_is_empty(caps)) {
        const GstStructure* s = gst_caps_get_structure(caps, 0);
        gst_structure_get_int(s, "width", &width);
        gst_structure_get_int(s, "height", &height);
    }
    if (caps)
        gst_caps_unref(caps);
    if (width <= 0 || height <= 0) {
        gst_element_set_state(source, GST_STATE_NULL);
        gst_object_unref(source);
        throw std::runtime_error("NotReadableError: the screen has no size");
    }
    return {width, height};
}

} // namespace

QList<MediaDeviceInfo> videoInputDevices()
{
    QList<MediaDeviceInfo> cameras;
    forEachDevice({"Video/Source"}, [&cameras](GstDevice* device, const GstStructure* properties) {
        if (!properties)
            return;
        const QString api = QString::fromUtf8(gst_structure_get_string(properties, "device.api"));
        const QString path = QString::fromUtf8(gst_structure_get_string(properties, "device.path"));
        // Cameras only, by the path v4l2src opens.
        if (api != "v4l2"_L1 || path.isEmpty())
            return;
        gchar* name = gst_device_get_display_name(device);
        cameras.append({stableCameraPath(path), QString::fromUtf8(name), u"videoinput"_s});
        g_free(name);
    });
    return cameras;
}

std::shared_ptr<MediaStream> GstWebRtc::_captureVideo(QList<GstElement*> chain, const QString& deviceId,
                                                      const VideoCaptureConstraints& constraints, QSize size)
{
    const int rate = std::clamp(constraints.frameRate, 1, 60);
    GstElement* rawTee = makeElement("tee");
    g_object_set(rawTee, "allow-not-linked", TRUE, nullptr);
    // A slow encoder drops frames rather than holding up the capture.
    GstElement* queue = makeElement("queue");
    g_object_set(queue, "leaky", 2 /* downstream */, "max-size-buffers", 3u, "max-size-bytes", 0u,
                 "max-size-time", guint64(0), nullptr);
    GstElement* encoder = makeElement("vp8enc");
    // Real-time settings: constant rate with a one-second buffer, frames dropped rather than the cap
    // overrun when the picture is too busy for it (without that, moving bars at 150 kbit/s came out at
    // 660 kbit/s), and streams that recover from a lost packet.
    g_object_set(encoder, "deadline", gint64(1) /* realtime */, "target-bitrate",
                 std::max(50000, constraints.maxBitrate), "cpu-used", 8, "lag-in-frames", 0, "threads", 2,
                 "keyframe-max-dist", rate * 5, "dropframe-threshold", 30, "buffer-size", 1000,
                 "buffer-initial-size", 500, "buffer-optimal-size", 600, "undershoot", 100, "overshoot", 15,
                 nullptr);
    gst_util_set_object_arg(G_OBJECT(encoder), "end-usage", "cbr");
    gst_util_set_object_arg(G_OBJECT(encoder), "error-resilient", "default");
    GstElement* encodedTee = makeElement("tee");
    g_object_set(encodedTee, "allow-not-linked", TRUE, nullptr);
    chain << makeElement("videoconvert") << makeElement("videoscale") << makeElement("videorate")
          << makeVideoCaps(
                 u"video/x-raw,format=I420,width=%1,height=%2,framerate=%3/1,pixel-aspect-ratio=1/1"_s
                     .arg(size.width())
                     .arg(size.height())
                     .arg(rate))
          << rawTee << queue << encoder << encodedTee;
    try {
        addAndLink(_pipeline, chain);
    } catch (const std::runtime_error&) {
        removeFromPipeline(_pipeline, chain);
        throw;
    }
    startDownstreamFirst(chain);
    auto track = std::make_shared<GstLocalVideoTrack>(this, deviceId, chain, rawTee, encodedTee,
                                                      std::make_shared<VideoFrameRelay>());
    return std::make_shared<GstMediaStream>(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                            QList<std::shared_ptr<MediaStreamTrack>>{track});
}

QCoro::Task<std::shared_ptr<MediaStream>> GstWebRtc::getUserVideo(VideoCaptureConstraints constraints)
{
    _start();
    GstElement* source = makeElement("v4l2src");
    if (!constraints.deviceId.isEmpty())
        g_object_set(source, "device", constraints.deviceId.toUtf8().constData(), nullptr);
    // The device opens on the way to READY: missing, busy or refused, the capture fails here.
    if (gst_element_set_state(source, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(source, GST_STATE_NULL);
        gst_object_unref(source);
        throw std::runtime_error("NotReadableError: the camera cannot be opened");
    }
    const QSize size(std::max(2, constraints.width) & ~1, std::max(2, constraints.height) & ~1);
    co_return _captureVideo({source}, constraints.deviceId, constraints, size);
}

QCoro::Task<std::shared_ptr<MediaStream>> GstWebRtc::getDisplayMedia(QString sourceId,
                                                                     VideoCaptureConstraints constraints)
{
    _start();
    const std::optional<DesktopScreenCapture> screen = parseScreenSourceId(sourceId);
    bool ok = false;
    const qulonglong window = sourceId.startsWith("window:"_L1) ? sourceId.mid(7).toULongLong(&ok, 0) : 0;
    if (!screen && (!ok || window == 0))
        throw std::runtime_error("NotFoundError: no such screen or window");
    GstElement* source = makeElement("ximagesrc");
    g_object_set(source, "use-damage", FALSE, "show-pointer", TRUE, nullptr);
    if (screen) {
        g_object_set(source, "display-name", screenDisplayName(screen->screen).toUtf8().constData(), nullptr);
        // One monitor of the screen: that part of its root window (the corners are inclusive).
        if (!screen->crop.isNull())
            g_object_set(source, "startx", guint(screen->crop.left()), "starty", guint(screen->crop.top()),
                         "endx", guint(screen->crop.right()), "endy", guint(screen->crop.bottom()), nullptr);
    } else {
        g_object_set(source, "xid", guint64(window), nullptr);
    }
    const QSize size = fitWithin(openedSize(source), constraints);
    // The screen is read only as often as frames are sent.
    GstElement* rate =
        makeVideoCaps(u"video/x-raw,framerate=%1/1"_s.arg(std::clamp(constraints.frameRate, 1, 60)));
    co_return _captureVideo({source, rate}, QString(), constraints, size);
}

QCoro::Task<std::shared_ptr<MediaStream>> GstWebRtc::createSyntheticVideo(VideoCaptureConstraints constraints)
{
    _start();
    GstElement* source = makeElement("videotestsrc");
    // Colour bars moving sideways: every frame differs from the one before.
    g_object_set(source, "is-live", TRUE, "horizontal-speed", 4, nullptr);
    const QSize size(std::max(2, constraints.width) & ~1, std::max(2, constraints.height) & ~1);
    co_return _captureVideo({source}, QString(), constraints, size);
}

} // namespace quorvel
