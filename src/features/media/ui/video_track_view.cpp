#include "features/media/ui/video_track_view.h"

#include "core/platform/web_rtc.h"

#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QVideoSink>

namespace quorvel {

namespace {

// A track feeds one sink at a time: the sink of the view that took it last. A page that rebuilds shows
// the track in a new view before the old one goes; the old one must then leave the track alone.
QHash<const VideoStreamTrack*, QPointer<QVideoSink>>& videoTrackFeeds()
{
    static QHash<const VideoStreamTrack*, QPointer<QVideoSink>> feeds;
    return feeds;
}

} // namespace

VideoTrackView::VideoTrackView(Fit fit, QWidget* parent)
    : QWidget(parent)
    , _fit(fit)
    , _sink(new QVideoSink(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent, fit == Fit::contain);
    connect(_sink, &QVideoSink::videoFrameChanged, this, &VideoTrackView::_takeFrame);
}

VideoTrackView::~VideoTrackView()
{
    setTrack(nullptr);
}

void VideoTrackView::setTrack(std::shared_ptr<MediaStreamTrack> track)
{
    if (track == _track)
        return;
    if (auto* previous = dynamic_cast<VideoStreamTrack*>(_track.get())) {
        const auto feed = videoTrackFeeds().constFind(previous);
        if (feed != videoTrackFeeds().cend() && feed.value() == _sink) {
            videoTrackFeeds().erase(feed);
            previous->setVideoSink(nullptr);
        }
    }
    _track = std::move(track);
    _frame = QVideoFrame();
    if (auto* video = dynamic_cast<VideoStreamTrack*>(_track.get())) {
        videoTrackFeeds().insert(video, _sink);
        video->setVideoSink(_sink);
    }
    update();
}

void VideoTrackView::setMirrored(bool mirrored)
{
    if (mirrored == _mirrored)
        return;
    _mirrored = mirrored;
    update();
}

void VideoTrackView::_takeFrame(const QVideoFrame& frame)
{
    if (!frame.isValid())
        return;
    _frame = frame;
    ++_framesShown;
    update();
}

QRectF VideoTrackView::frameRect() const
{
    const QSizeF frame = _frame.size();
    if (frame.isEmpty())
        return {};
    const QRectF area = rect();
    const QSizeF scaled =
        frame.scaled(area.size(), _fit == Fit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
}

void VideoTrackView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (_fit == Fit::contain)
        painter.fillRect(event->rect(), Qt::black);
    if (!_frame.isValid())
        return;
    painter.setClipRect(rect());
    if (_mirrored) {
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    QVideoFrame::PaintOptions options;
    options.aspectRatioMode = Qt::IgnoreAspectRatio;
    options.backgroundColor = Qt::transparent;
    _frame.paint(&painter, frameRect(), options);
}

} // namespace quorvel
