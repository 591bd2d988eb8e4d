/*
 * Draws a row of step dots and slides the emphasis from the old step to the new one. setCurrent
 * remembers the step it leaves and restarts a 0 to 1 animation; each tick asks for a repaint, and
 * painting derives the width and colour of each dot from that one value. Assistive tools get the
 * step as text.
 */
#include "core/widgets/progress_dots.h"

#include "core/l10n/l10n.h"
#include "core/widgets/kit_accessibility.h"

#include "core/widgets/kit_palette.h"
#include <QAccessible>

#include <QPainter>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr double kDot = 6;
constexpr double kWide = 18;
constexpr double kDotGap = 5;
constexpr int kChangeMs = 200;
constexpr double kInactiveOpacity = 0.35;

QColor mix(const QColor& a, const QColor& b, double t)
{
    // Each channel, alpha included, moves in a straight line: from 0.2 to 1.0 at t = 0.5 gives
    // 0.6.
    const auto channel = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()),
                            channel(a.blueF(), b.blueF()), channel(a.alphaF(), b.alphaF()));
}

QString stepText(const ProgressDots* dots)
{
    // Steps count from 0 inside and from 1 in the text: current 0 of 3 reads "Step 1 of 3".
    return L10n::f(u"Step {0} of {1}"_s, {dots->current() + 1, dots->count()});
}

} // namespace

ProgressDots::ProgressDots(int count, int current, QWidget* parent)
    : QWidget(parent)
    , _count(count)
    , _current(current)
    , _previous(current)
    , _change(new QVariantAnimation(this))
{
    KitAccessibility::install(staticMetaObject.className(), [](QWidget* widget) -> QAccessibleInterface* {
        auto* dots = static_cast<ProgressDots*>(widget);
        return new KitGraphicAccessible(widget, [dots] { return stepText(dots); });
    });
    setObjectName(QStringLiteral("progressDots"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _change->setStartValue(0.0);
    _change->setEndValue(1.0);
    _change->setDuration(kChangeMs);
    _change->setEasingCurve(QEasingCurve::InOutQuad);
    connect(_change, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void ProgressDots::setCurrent(int current)
{
    if (current == _current)
        return;
    _previous = _current;
    _current = current;
    // Starting a running animation does nothing in Qt, so it is stopped first to begin again from
    // 0.
    _change->stop();
    _change->start();
    if (QAccessible::isActive()) {
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
}

QSize ProgressDots::sizeHint() const
{
    // One wide dot plus a small dot and a gap for each other step: three steps need 18 + 2 * (6 +
    // 5) = 40. No steps need no width.
    const double w = _count > 0 ? kWide + (_count - 1) * (kDot + kDotGap) : 0;
    return {int(std::ceil(w)), int(kDot)};
}

void ProgressDots::paintEvent(QPaintEvent*)
{
    const KitPalette& palette = KitPalette::current();
    const QColor active = palette.primary;
    const QColor inactive = KitPalette::tint(palette.muted, kInactiveOpacity);
    // At rest the value counts as 1, which leaves the previous dot with no share.
    const double t =
        _change->state() == QAbstractAnimation::Running ? _change->currentValue().toDouble() : 1.0;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double x = 0;
    const double y = (height() - kDot) / 2;
    for (int i = 0; i < _count; ++i) {
        // How much of "current" this dot has: rising for the new one, falling for the old one.
        const double share = i == _current ? t : i == _previous ? 1.0 - t : 0.0;
        // The two shares add up to 1, so the row keeps its total width while it changes: at t =
        // 0.25 the dots are 9 and 15 wide, together 24, the same as 18 + 6.
        const double w = kDot + (kWide - kDot) * share;
        // x runs from the leading edge, so right-to-left layouts mirror it.
        const QRectF dot(rtl ? width() - x - w : x, y, w, kDot);
        painter.setBrush(mix(inactive, active, share));
        painter.drawRoundedRect(dot, kDot / 2, kDot / 2);
        x += w + kDotGap;
    }
}

} // namespace quorvel
