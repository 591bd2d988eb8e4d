#pragma once

#include <QWidget>

class QVariantAnimation;

namespace quorvel {

// The recording mark: a round dot, red and pulsing while a recording runs, grey and steady otherwise.
// The pulse runs only while the dot is on screen.
class RecordingPulseDot : public QWidget {
    Q_OBJECT
public:
    // Each way of the pulse: from fully transparent to fully opaque, then back.
    static constexpr int kPulseMs = 1100;

    RecordingPulseDot(int diameter, QWidget* parent = nullptr);

    void setRecording(bool recording);
    bool recording() const { return _recording; }
    bool pulsing() const;
    double opacity() const { return _opacity; }

    QSize sizeHint() const override { return {_diameter, _diameter}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static QColor recordingRed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _follow();

    int _diameter;
    bool _recording = false;
    double _opacity = 1;
    QVariantAnimation* _pulse;
};

// The "REC" pill shown to participants while the meeting is recorded: a light red pill with a pulsing
// dot and the letters "REC" (not translated).
class RecordingPill : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDotDiameter = 8;

    explicit RecordingPill(QWidget* parent = nullptr);

    RecordingPulseDot* dot() const { return _dot; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RecordingPulseDot* _dot;
};

} // namespace quorvel
