#pragma once

#include <QImage>
#include <QObject>

namespace quorvel {

// Where a video track's pictures go: each frame as an opaque QImage::Format_RGB32 picture, ready to
// paint. The image is shared, not copied; whoever keeps it keeps it read-only.
class VideoFrameSink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Hands over the newest frame. Safe from any thread: `frameArrived` comes on the sink's own thread
    // (at once when called there, queued otherwise; a sink destroyed first receives nothing).
    void present(const QImage& frame);

Q_SIGNALS:
    void frameArrived(const QImage& frame);
};

} // namespace quorvel
