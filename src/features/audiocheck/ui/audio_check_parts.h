#pragma once

#include "core/widgets/sound_glyph_view.h"

#include <QWidget>

class QVariantAnimation;
class QVBoxLayout;

namespace quorvel {

class KitText;

// The microphone check's level bar: the level filled from the start side with a green to orange
// gradient, its width animated, and while listening a thin marker at the decaying peak.
class AudioLevelMeter : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;
    static constexpr int kAnimationMs = 90;
    static constexpr double kPeakMarkerWidth = 2.5;
    static constexpr double kPeakMarkerFrom = 0.02;

    explicit AudioLevelMeter(QWidget* parent = nullptr);

    void setReading(double level, double peak, bool listening);
    double shownLevel() const { return _shown; }
    double level() const { return _level; }
    QSize sizeHint() const override { return {200, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* _grow;
    double _level = 0;
    double _shown = 0;
    double _peak = 0;
    bool _listening = false;
};

// A status line coded by colour and icon: success (green, a check), error (red, an error mark) or
// waiting (orange, a listening ear).
class AudioStatusLine : public QWidget {
    Q_OBJECT
public:
    enum class Kind { success, error, waiting };

    AudioStatusLine(Kind kind, const QString& text, const QString& objectName, QWidget* parent = nullptr);

    QString text() const;

private:
    KitText* _text;
};

// One card of the check: an icon and a title over its content.
class AudioCheckCard : public QWidget {
    Q_OBJECT
public:
    AudioCheckCard(SoundGlyph glyph, const QString& title, const QString& objectName,
                   QWidget* parent = nullptr);

    QVBoxLayout* content() const { return _content; }

private:
    QVBoxLayout* _content;
};

} // namespace quorvel
