#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPushButton;

namespace quorvel {

class LiveMediaController;

class ProgressSpinner;
enum class MediaGlyph;

// A round control of the media bar: a glyph on a coloured disc, or a spinner while busy, with its label
// beneath.
class MediaBarControl : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kDisc = 48;

    explicit MediaBarControl(QWidget* parent = nullptr);
    void setLook(MediaGlyph glyph, QColor fill, const QString& label);
    // Shows a spinner in place of the glyph and ignores taps.
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    QColor fill() const { return _fill; }
    MediaGlyph glyph() const { return _glyph; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MediaGlyph _glyph;
    QColor _fill;
    bool _busy = false;
    ProgressSpinner* _spinner;
};

// The media controls of a live meeting: microphone, camera, devices and leave while the room is joined
// or being joined; one "Join audio & video" button otherwise. It follows every change of the controller.
class LiveMediaBar : public QWidget {
    Q_OBJECT
public:
    LiveMediaBar(LiveMediaController* controller, std::function<void()> onDevices,
                 std::function<void()> onLeave, QWidget* parent = nullptr);

    MediaBarControl* microphone() const { return _mic; }
    MediaBarControl* camera() const { return _cam; }
    MediaBarControl* devices() const { return _devices; }
    MediaBarControl* leave() const { return _leave; }
    QPushButton* joinButton() const { return _join; }

private:
    void _rebuild();
    void _toggleMic();
    void _toggleCam();

    LiveMediaController* _controller;
    std::function<void()> _onDevices;
    std::function<void()> _onLeave;
    QWidget* _controls;
    MediaBarControl* _mic;
    MediaBarControl* _cam;
    MediaBarControl* _devices;
    MediaBarControl* _leave;
    QPushButton* _join;
};

} // namespace quorvel
