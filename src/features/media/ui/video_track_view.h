#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

namespace quorvel {

class MediaStreamTrack;
class VideoFrameSink;

// Shows the newest frame of a video track: scaled to cover the view (cropped) or to fit inside it
// (letterboxed on black). It holds one frame and repaints only when a new one arrives.
class VideoTrackView : public QWidget {
    Q_OBJECT
public:
    enum class Fit { cover, contain };

    explicit VideoTrackView(Fit fit, QWidget* parent = nullptr);
    ~VideoTrackView() override;

    // A track that is not a video track shows nothing. Setting the same track again changes nothing.
    void setTrack(std::shared_ptr<MediaStreamTrack> track);
    std::shared_ptr<MediaStreamTrack> track() const { return _track; }
    // Mirrored left to right (the local camera, as a mirror shows it).
    void setMirrored(bool mirrored);
    bool isMirrored() const { return _mirrored; }
    // Frames shown so far; for tests and benchmarks.
    qint64 framesShown() const { return _framesShown; }
    QSize frameSize() const { return _frame.size(); }
    // Where the frame is drawn in the view (for a contained frame, the letterboxed rectangle).
    QRectF frameRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _takeFrame(const QImage& frame);

    Fit _fit;
    VideoFrameSink* _sink;
    std::shared_ptr<MediaStreamTrack> _track;
    QImage _frame;
    bool _mirrored = false;
    qint64 _framesShown = 0;
};

} // namespace quorvel
