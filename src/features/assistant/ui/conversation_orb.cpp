/*
 * Paints the orb from three stored values: the phase, the pulse position and the shown level. An
 * endless animation moves the pulse from 0 to 1, and a short one eases the level towards the last
 * value set. Their ticks store the number and call update(), and paintEvent() only reads what is
 * stored.
 */
#include "features/assistant/ui/conversation_orb.h"

#include "core/widgets/kit_palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr QRgb kOrbBlue = 0xFF2F6BFF;
constexpr QRgb kOrbRed = 0xFFD93A3A;
constexpr QRgb kOrbGrey = 0xFF8A8F98;

} // namespace

double ConversationOrb::secondRingPhase(double t)
{
    // Half a pulse ahead of the first ring, wrapped into 0 to 1: t = 0.7 gives 1.2, so 0.2. The
    // ring's opacity is 0 where the phase wraps, which hides the jump back to the small diameter.
    return std::fmod(t + 0.5, 1.0);
}

double ConversationOrb::barHeight(double t, int bar)
{
    // Offsets in radians that keep the bars out of step; `bar` must be 0 to 2. Heights run from 9
    // to 29: bar 0 is 19 at t = 0 and 29 at t = 0.25.
    static constexpr double kPhases[] = {0, 1.2, 2.4};
    return 9 + 20 * (std::sin(2 * std::numbers::pi * t + kPhases[bar]) + 1) / 2;
}

ConversationOrb::ConversationOrb(QWidget* parent)
    : QAbstractButton(parent)
    , _pulse(new QVariantAnimation(this))
    , _levelEase(new QVariantAnimation(this))
{
    setObjectName(u"conversationOrb"_s);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The widest ring is 96 + 44 + 22 = 162 at full pulse and level, so it fits inside the 168
    // side.
    setFixedSize(kSide, kSide);
    _pulse->setStartValue(0.0);
    _pulse->setEndValue(1.0);
    _pulse->setDuration(kPulseMs);
    _pulse->setLoopCount(-1);
    connect(_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _t = v.toDouble();
        update();
    });
    // Runs in every phase, because the sheet also reads pulse() to turn its own thinking mark.
    _pulse->start();
    _levelEase->setDuration(kLevelEaseMs);
    connect(_levelEase, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _shownLevel = v.toDouble();
        update();
    });
}

void ConversationOrb::setPhase(Phase phase)
{
    if (_phase == phase)
        return;
    _phase = phase;
    if (phase != Phase::listening)
        setLevel(0);
    update();
}

void ConversationOrb::setLevel(double level)
{
    // start() does nothing on a running animation, so it is stopped first. Starting from the level
    // on screen keeps the halo from jumping when a new level arrives in mid-ease.
    _levelEase->stop();
    _levelEase->setStartValue(_shownLevel);
    _levelEase->setEndValue(level);
    _levelEase->start();
}

QColor ConversationOrb::_tone() const
{
    if (_phase == Phase::error)
        return QColor::fromRgba(kOrbRed);
    if (_phase == Phase::denied)
        return QColor::fromRgba(kOrbGrey);
    return QColor::fromRgba(kOrbBlue);
}

void ConversationOrb::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const QColor tone = _tone();
    const bool listening = _phase == Phase::listening;
    auto disc = [&](double diameter, QColor colour) {
        p.setBrush(colour);
        p.drawEllipse(centre, diameter / 2, diameter / 2);
    };
    p.setPen(Qt::NoPen);
    // Drawn from back to front: the translucent rings and halo must come before the opaque core
    // and its mark.
    if (listening || _phase == Phase::speaking) {
        QColor first = tone;
        first.setAlphaF(firstRingOpacity(_t));
        disc(firstRingDiameter(_t, _shownLevel, listening), first);
        QColor second = tone;
        second.setAlphaF(secondRingOpacity(_t));
        disc(secondRingDiameter(_t), second);
    }
    if (listening) {
        QColor halo = tone;
        halo.setAlphaF(0.18);
        disc(haloDiameter(_shownLevel), halo);
    }
    disc(kCoreDiameter, tone);
    const QRectF core(centre.x() - kCoreDiameter / 2.0, centre.y() - kCoreDiameter / 2.0, kCoreDiameter,
                      kCoreDiameter);
    _paintMark(p, core);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(KitPalette::current().primary, 2));
        p.drawEllipse(core.adjusted(-4, -4, 4, 4));
    }
}

void ConversationOrb::_paintMark(QPainter& p, const QRectF& core) const
{
    const QPointF c = core.center();
    const QColor ink = Qt::white;
    QPen pen(ink, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (_phase) {
    case Phase::speaking: {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (int bar = 0; bar < 3; ++bar) {
            const double h = barHeight(_t, bar);
            // Left edges fall at -14, -3 and 8; with a width of 6 the group spans -14 to 14 and
            // stays centred.
            p.drawRoundedRect(QRectF(c.x() - 14 + bar * 11, c.y() - h / 2, 6, h), 3, 3);
        }
        break;
    }
    case Phase::listening:
    case Phase::denied: {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(c.x() - 6, c.y() - 17, 12, 22), 6, 6);
        QPainterPath stand;
        stand.moveTo(c.x() - 11, c.y() - 2);
        // The curve's lowest point is 9.25 below the centre, so the stem drawn from 9 meets it.
        stand.cubicTo(c.x() - 11, c.y() + 13, c.x() + 11, c.y() + 13, c.x() + 11, c.y() - 2);
        p.drawPath(stand);
        p.drawLine(QPointF(c.x(), c.y() + 9), QPointF(c.x(), c.y() + 16));
        if (_phase == Phase::denied)
            p.drawLine(QPointF(c.x() - 15, c.y() - 17), QPointF(c.x() + 15, c.y() + 17));
        break;
    }
    case Phase::thinking: {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree, anticlockwise, so the minus sign turns the
        // arc clockwise: t = 0.25 gives -1440, a quarter turn. A full turn ends where the next
        // begins, so the pulse's wrap does not show.
        const int start = int(-_t * 360 * 16);
        p.drawArc(QRectF(c.x() - 14, c.y() - 14, 28, 28), start, 270 * 16);
        break;
    }
    case Phase::error:
        p.setPen(pen);
        p.drawLine(QPointF(c.x(), c.y() - 14), QPointF(c.x(), c.y() + 4));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(c.x(), c.y() + 12), 2.4, 2.4);
        break;
    }
}

} // namespace quorvel
