/*
 * Passes frames to the sink's thread, capturing the QImage by value for queued delivery.
 */
#include "core/platform/video_frame_sink.h"

namespace quorvel {

void VideoFrameSink::present(const QImage& frame)
{
    QMetaObject::invokeMethod(
        this, [this, frame] { Q_EMIT frameArrived(frame); }, Qt::AutoConnection);
}

} // namespace quorvel
