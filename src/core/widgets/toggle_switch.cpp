/*
 * Paints an on/off switch by hand and animates its knob. The checked state of QAbstractButton is
 * the truth: toggled starts _slide, _slide writes _position between 0 (off) and 1 (on), and
 * paintEvent turns that into a knob centre. Colours and knob size follow isChecked() at once; only
 * the place of the knob is animated.
 */
#include "core/widgets/toggle_switch.h"

#include "core/widgets/kit_palette.h"

#include <QPainter>
#include <QVariantAnimation>

namespace quorvel {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent), _slide(new QVariantAnimation(this))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(52, 32);
    _slide->setDuration(140);
    // update() only schedules a repaint, so the slot connected further down has stored the new
    // _position before painting happens.
    connect(_slide, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        _slide->stop();
        // Starts from where the knob is now, so a toggle in mid-slide turns back without a jump.
        _slide->setStartValue(_position);
        _slide->setEndValue(on ? 1.0 : 0.0);
        // A hidden switch takes its end position directly, so it does not slide when first shown.
        if (isVisible())
            _slide->start();
        else
            _position = on ? 1.0 : 0.0;
    });
    connect(_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { _position = value.toDouble(); });
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const ColorScheme& c = KitPalette::theme().scheme;
    const bool on = isChecked();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.38);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(on ? Qt::NoPen : QPen(c.outline, 2));
    p.setBrush(on ? c.primary : c.surfaceContainerHighest);
    p.drawRoundedRect(track.adjusted(on ? 0 : 1, on ? 0 : 1, on ? 0 : -1, on ? 0 : -1), track.height() / 2,
                      track.height() / 2);
    if (hasFocus()) {
        p.setPen(QPen(KitPalette::tint(c.primary, 0.45), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    }
    const double knob = on ? 24 : 16;
    // At 52 by 32 the track is 50 by 30, so the knob travels 20 and its centre runs from x = 16 to
    // x = 36.
    const double travel = track.width() - track.height();
    double position = _position;
    if (isRightToLeft())
        position = 1 - position;
    const QPointF centre(track.left() + track.height() / 2 + travel * position, track.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(on ? c.onPrimary : c.outline);
    p.drawEllipse(centre, knob / 2, knob / 2);
}

} // namespace quorvel
