#pragma once

#include <QWidget>

namespace quorvel {

class LiveMediaController;
class VideoTrackView;

// The picture-in-picture window's view: the video of the first participant who shows one, covering the
// view; a crossed-out camera above "In meeting" when nobody does. Its owner calls `rebuild`.
class PipVideoView : public QWidget {
    Q_OBJECT
public:
    explicit PipVideoView(LiveMediaController* controller, QWidget* parent = nullptr);

    void rebuild();
    VideoTrackView* video() const { return _video; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LiveMediaController* _controller;
    VideoTrackView* _video;
};

} // namespace quorvel
