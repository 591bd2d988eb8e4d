/*
 * Draws the latest image delivered by a video track through a `VideoFrameSink` that the view owns.
 * `setTrack` moves the sink from the old track to the new one, `_takeFrame` stores each image and
 * asks for a repaint, and `paintEvent` places it with `frameRect`.
 */
#include "features/media/ui/video_track_view.h"

#include "core/platform/web_rtc.h"

#include <QPaintEvent>
#include <QPainter>

namespace quorvel {

VideoTrackView::VideoTrackView(Fit fit, QWidget* parent)
    : QWidget(parent)
    , _fit(fit)
    , _sink(new VideoFrameSink(this))
{
    // Opaque only for `contain`, where `paintEvent` fills the exposed area with black; a covering
    // view paints nothing before its first frame, so its background must still show.
    setAttribute(Qt::WA_OpaquePaintEvent, fit == Fit::contain);
    connect(_sink, &VideoFrameSink::frameArrived, this, &VideoTrackView::_takeFrame);
}

VideoTrackView::~VideoTrackView()
{
    // Detaches the sink while it still exists; as a child object it is destroyed later, in the
    // base destructor.
    setTrack(nullptr);
}

void VideoTrackView::setTrack(std::shared_ptr<MediaStreamTrack> track)
{
    if (track == _track)
        return;
    // A page that rebuilds shows the track in a new view before the old one goes: the old one then
    // leaves the track to the new one.
    if (auto* previous = dynamic_cast<VideoStreamTrack*>(_track.get()))
        previous->releaseVideoSink(_sink);
    _track = std::move(track);
    // Drops the old track's picture, so it is not shown under the new track.
    _frame = QImage();
    if (auto* video = dynamic_cast<VideoStreamTrack*>(_track.get()))
        video->setVideoSink(_sink);
    update();
}

void VideoTrackView::setMirrored(bool mirrored)
{
    if (mirrored == _mirrored)
        return;
    _mirrored = mirrored;
    update();
}

void VideoTrackView::_takeFrame(const QImage& frame)
{
    // A null image leaves the last good frame on show.
    if (frame.isNull())
        return;
    _frame = frame;
    ++_framesShown;
    update();
}

QRectF VideoTrackView::frameRect() const
{
    // A 640x480 frame in a 320x320 view gives 426.67x320 at x = -53.33 for `cover`, and 320x240 at
    // y = 40 for `contain`.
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
    if (_frame.isNull())
        return;
    painter.setClipRect(rect());
    if (_mirrored) {
        // Maps x to width - x. The shift must come before the flip, or the picture would land left
        // of the view.
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    const QRectF target = frameRect();
    painter.translate(target.topLeft());
    painter.drawImage(QRectF(QPointF(), target.size()), _frame, QRectF(QPointF(), QSizeF(_frame.size())));
}

} // namespace quorvel
