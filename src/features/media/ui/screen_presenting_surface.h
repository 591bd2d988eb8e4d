#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <memory>

namespace quorvel {

class KitText;
class MediaStreamTrack;
class ProgressSpinner;
class VideoTrackView;

// The red "Stop sharing" pill; while a stop runs, a spinner replaces its icon and it ignores taps.
class ScreenShareStopButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ScreenShareStopButton(QWidget* parent = nullptr);
    void setStopping(bool stopping);
    bool isStopping() const { return _stopping; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool _stopping = false;
    ProgressSpinner* _spinner;
};

// A shared screen over the stage: to the presenter, a panel saying that the screen is shared, with the
// stop button in the top bar; to a viewer, the screen letterboxed inside the area, or a spinner while
// the screen's video is still on its way.
class ScreenPresentingSurface : public QWidget {
    Q_OBJECT
public:
    ScreenPresentingSurface(std::shared_ptr<MediaStreamTrack> track, QString presenterName, bool isPresenter,
                            std::function<void()> onStop, bool stopping, QWidget* parent = nullptr);

    void setTrack(std::shared_ptr<MediaStreamTrack> track);
    void setStopping(bool stopping);
    // The line under "You are sharing your screen" that the presenter sees: the meeting's by default;
    // none when empty.
    void setPresenterLine(const QString& line);
    QString presenterLine() const;
    VideoTrackView* video() const { return _video; }
    ScreenShareStopButton* stopButton() const { return _stop; }
    QString barText() const;
    QString mainText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _update();

    std::shared_ptr<MediaStreamTrack> _track;
    QString _presenterName;
    bool _isPresenter;
    std::function<void()> _onStop;
    VideoTrackView* _video;
    QWidget* _panel;
    KitText* _panelTitle;
    KitText* _panelLine;
    ProgressSpinner* _spinner;
    QWidget* _bar;
    KitText* _barText;
    ScreenShareStopButton* _stop;
};

// In place of the stage for people left out of a private presentation.
class ScreenSmartScreen : public QWidget {
    Q_OBJECT
public:
    explicit ScreenSmartScreen(QString presenterName, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvel
