#pragma once

#include "features/assistant/conversation_sheet_state.h"

#include <QAbstractButton>

class QVariantAnimation;

namespace quorvel {

// The conversation's microphone orb: a round core whose mark follows the phase (bouncing bars while
// speaking, a microphone while listening, a spinner while thinking, an error mark, a crossed-out
// microphone when refused), a halo that grows with the input level, and two rings that pulse outwards
// while listening or speaking. A button: a tap or Space is `clicked`.
class ConversationOrb : public QAbstractButton {
    Q_OBJECT
public:
    using Phase = ConversationSheetState::Phase;

    // One pulse of the rings and bars.
    static constexpr int kPulseMs = 1500;
    // How long the halo takes to follow a new level.
    static constexpr int kLevelEaseMs = 150;
    static constexpr int kCoreDiameter = 76;
    static constexpr int kSide = 168;

    explicit ConversationOrb(QWidget* parent = nullptr);

    void setPhase(Phase phase);
    void setLevel(double level);
    Phase phase() const { return _phase; }
    // Where the pulse is, 0 to 1.
    double pulse() const { return _t; }
    double shownLevel() const { return _shownLevel; }

    // Diameters and opacities of the picture at pulse `t` and level `level` (0 to 1).
    static double haloDiameter(double level) { return 98 + 16 * level; }
    static double firstRingDiameter(double t, double level, bool listening)
    {
        return 96 + 44 * t + (listening ? 22 * level : 0);
    }
    static double firstRingOpacity(double t) { return 0.22 * (1 - t); }
    static double secondRingPhase(double t);
    static double secondRingDiameter(double t) { return 96 + 44 * secondRingPhase(t); }
    static double secondRingOpacity(double t) { return 0.16 * (1 - secondRingPhase(t)); }
    static double barHeight(double t, int bar);

    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _tone() const;
    void _paintMark(QPainter& p, const QRectF& core) const;

    Phase _phase = Phase::speaking;
    double _t = 0;
    double _shownLevel = 0;
    QVariantAnimation* _pulse;
    QVariantAnimation* _levelEase;
};

} // namespace quorvel
