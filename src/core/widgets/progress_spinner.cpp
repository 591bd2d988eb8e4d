/*
 * Paints a faint full ring with an arc turning on it, driven by an endless 0 to 1 animation that
 * runs only between the show and hide events. Each tick asks for a repaint, and the paint derives
 * the arc from the current value alone.
 */
#include "core/widgets/progress_spinner.h"

#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_palette.h"

#include <QPainter>
#include <QVariantAnimation>

namespace quorvel {

namespace {

constexpr int kTurnMs = 1400;
constexpr double kStrokeShare = 0.11;
// The arc grows and shrinks between these sweeps (degrees) while it turns.
constexpr double kMinSweep = 30;
constexpr double kMaxSweep = 270;

} // namespace

ProgressSpinner::ProgressSpinner(int size, QWidget* parent)
    : QWidget(parent)
    , _size(size)
    , _turn(new QVariantAnimation(this))
{
    KitAccessibility::install();
    setFixedSize(size, size);
    setObjectName(QStringLiteral("progressSpinner"));
    _turn->setStartValue(0.0);
    _turn->setEndValue(1.0);
    _turn->setDuration(kTurnMs);
    _turn->setLoopCount(-1);
    connect(_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize ProgressSpinner::sizeHint() const
{
    return {_size, _size};
}

void ProgressSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _turn->start();
}

void ProgressSpinner::hideEvent(QHideEvent* event)
{
    _turn->stop();
    QWidget::hideEvent(event);
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    const double t = _turn->currentValue().toDouble();
    const double stroke = _size * kStrokeShare;
    const QColor ink = _color ? _color() : KitPalette::current().primary;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the pen, which reaches half its width outside the path, within the widget.
    const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    painter.setPen(QPen(KitPalette::tint(ink, 0.15), stroke));
    painter.drawEllipse(box);
    // The sweep breathes once per turn while the start runs ahead.
    const double breath = 0.5 - 0.5 * std::cos(t * 2 * M_PI);
    // The sweep goes from 30 degrees at t = 0 to 270 at t = 0.5 and back to 30.
    const double sweep = kMinSweep + (kMaxSweep - kMinSweep) * breath;
    // Two full turns per loop, beginning at the top: 90 - 720 = -630 is the same angle as 90, so
    // the loop restarts without a jump.
    const double start = 90 - t * 720;
    painter.setPen(QPen(ink, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt takes angles in sixteenths of a degree, and a negative span runs clockwise.
    painter.drawArc(box, int(start * 16), int(-sweep * 16));
}

} // namespace quorvel
