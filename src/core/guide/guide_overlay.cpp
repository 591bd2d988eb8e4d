/*
 * Runs a guide's steps as a layer over its parent window. Each step goes through _showCard, which
 * puts up a new card at once, then _prepare, which scrolls the control into view, and _measured,
 * which stores the control's rectangle, moves the card and repaints. Scrolling and measuring
 * finish later in the event loop, so _preparation numbers each run and outdated results are
 * dropped. Ending goes through close(), which leaves removing the layer to the callback given at
 * construction.
 */
#include "core/guide/guide_overlay.h"

#include "core/guide/guide_card.h"
#include "core/guide/guide_card_placement.h"
#include "core/widgets/kit_palette.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>

namespace quorvel {

namespace {

// The clear hole around the target: the target grown on every side, rounded.
constexpr double kHoleGrowth = 6;
constexpr double kHoleRadius = 12;
constexpr double kOutlineWidth = 2;

// The value `bar` needs for `offset` (the target's centre minus the viewport's centre) to vanish.
int centredValue(const QScrollBar* bar, int offset, bool mirrored)
{
    // A bar at 300 with the target 120 below the centre goes to 420, or to its maximum if that is
    // less. In a right-to-left area the horizontal value grows towards the left, so the offset is
    // subtracted.
    return std::clamp(bar->value() + (mirrored ? -offset : offset), bar->minimum(), bar->maximum());
}

} // namespace

GuideOverlay::GuideOverlay(QWidget* window, QList<GuideStep> steps, std::function<void()> onEnd)
    : QWidget(window)
    , _steps(std::move(steps))
    , _onEnd(std::move(onEnd))
{
    setObjectName(QStringLiteral("guideOverlay"));
    setGeometry(window->rect());
    // No layout manages this layer, so it has to watch the window's resizes to keep covering it.
    window->installEventFilter(this);
    raise();
    show();
    _showCard();
    // The first step is measured once the layer has been laid out and drawn.
    QTimer::singleShot(0, this, &GuideOverlay::_prepare);
}

QRect GuideOverlay::cardRect() const
{
    if (!_card)
        return {};
    const int m = GuideCard::kShadowMargin;
    return _card->geometry().adjusted(m, m, -m, -m);
}

void GuideOverlay::next()
{
    if (_index >= stepCount() - 1) {
        close();
        return;
    }
    ++_index;
    // Dropped before the new card is placed: until the new control is measured, the card shows
    // centred and the dimming has no hole.
    _rect.reset();
    _showCard();
    _prepare();
}

void GuideOverlay::back()
{
    if (_index <= 0)
        return;
    --_index;
    _rect.reset();
    _showCard();
    _prepare();
}

void GuideOverlay::close()
{
    // The callback is taken out before it runs, so a second close, even one made from inside it,
    // does nothing.
    if (auto end = std::exchange(_onEnd, nullptr))
        end();
}

void GuideOverlay::_prepare()
{
    const int preparation = ++_preparation;
    const GuideStep& step = _steps[_index];
    QWidget* target = step.targetKey ? step.targetKey->widget() : nullptr;
    int scrolling = 0;
    // Shared by the animations' handlers, which outlive this call; the last one to finish starts
    // the measuring.
    auto pending = std::make_shared<int>(0);
    const auto measureLater = [this, preparation] {
        QTimer::singleShot(0, this, [this, preparation] { _measured(preparation); });
    };
    if (target && target->isVisible()) {
        // Brings the control to the middle of each scrolling area around it.
        for (QWidget* ancestor = target->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(ancestor);
            if (!area || !area->viewport()->isAncestorOf(target))
                continue;
            const QPoint centre = target->mapTo(area->viewport(), target->rect().center());
            const QPoint offset = centre - area->viewport()->rect().center();
            const std::pair<QScrollBar*, int> moves[] = {
                {area->verticalScrollBar(), centredValue(area->verticalScrollBar(), offset.y(), false)},
                {area->horizontalScrollBar(),
                 centredValue(area->horizontalScrollBar(), offset.x(), area->isRightToLeft())},
            };
            for (const auto& [bar, value] : moves) {
                // A bar already in place, or held at its limit, needs no animation and must not be
                // waited for.
                if (value == bar->value())
                    continue;
                auto* animation = new QPropertyAnimation(bar, "value", this);
                animation->setDuration(kScrollMs);
                animation->setEasingCurve(QEasingCurve::InOutCubic);
                animation->setEndValue(value);
                ++*pending;
                ++scrolling;
                connect(animation, &QPropertyAnimation::finished, this, [pending, measureLater] {
                    if (--*pending == 0)
                        measureLater();
                });
                animation->start(QAbstractAnimation::DeleteWhenStopped);
            }
        }
    }
    // Nothing moves, so no animation will report back. Measuring still waits for the event loop,
    // as it does after a scroll.
    if (scrolling == 0)
        measureLater();
}

void GuideOverlay::_measured(int preparation)
{
    // If Next is pressed while the first step still scrolls, that scroll reports preparation 1
    // when 2 is current, and its result is dropped.
    if (preparation != _preparation)
        return;
    _rect = _measure();
    _shownIndex = _index;
    _placeCard();
    update();
    emit stepShown(_index);
}

std::optional<QRectF> GuideOverlay::_measure() const
{
    const GuideStep& step = _steps[_index];
    QWidget* target = step.targetKey ? step.targetKey->widget() : nullptr;
    QWidget* window = parentWidget();
    // mapTo below needs the window to be an ancestor of the target, so a control in another window
    // counts as no target.
    if (!target || !window || !target->isVisible() || target->window() != window)
        return std::nullopt;
    const QPointF topLeft = target->mapTo(window, QPoint(0, 0)) - pos();
    const QRectF rect(topLeft, QSizeF(target->size()));
    if (rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    return rect;
}

void GuideOverlay::_showCard()
{
    // Next and Back run from a click on this very card's buttons, so deleting it at once would
    // destroy the sender during its own signal.
    if (_card)
        _card->deleteLater();
    const bool first = _index == 0;
    const bool last = _index == stepCount() - 1;
    _card = new GuideCard(
        _steps[_index], _index, stepCount(), last, first ? std::function<void()>() : [this] { back(); },
        [this] { next(); }, [this] { close(); }, this);
    _placeCard();
    _card->show();
    // With the focus on the new Next button, the space key steps through the guide.
    _card->nextButton()->setFocus();
    update();
}

void GuideOverlay::_placeCard()
{
    if (!_card)
        return;
    const int m = GuideCard::kShadowMargin;
    const int w = GuideCardPlacement::cardWidth(width());
    // The layout's height includes the shadow margins, so they are added to the width asked for
    // and taken off the result. A layout without height-for-width returns -1, which becomes -29
    // here and selects the size hint instead.
    const int h = _card->heightForWidth(w + 2 * m) - 2 * m;
    const QRect surface = GuideCardPlacement::cardGeometry(
        size(), _rect, QSize(w, h > 0 ? h : _card->sizeHint().height() - 2 * m));
    _card->setGeometry(surface.adjusted(-m, -m, m, m));
}

void GuideOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath dim;
    dim.addRect(rect());
    if (!_rect) {
        painter.fillPath(dim, QColor::fromRgba(kDimColor));
        return;
    }
    QPainterPath hole;
    const QRectF clear = _rect->adjusted(-kHoleGrowth, -kHoleGrowth, kHoleGrowth, kHoleGrowth);
    hole.addRoundedRect(clear, kHoleRadius, kHoleRadius);
    // The hole is cut out of the dim path rather than painted over, so the window shows through
    // it. A control of 100 by 40 gets a hole of 112 by 52.
    painter.fillPath(dim.subtracted(hole), QColor::fromRgba(kDimColor));
    painter.setPen(QPen(KitPalette::current().primary, kOutlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(hole);
}

// Anywhere on the dim layer, the hole included.
void GuideOverlay::mousePressEvent(QMouseEvent* event)
{
    // Accepted so that the press does not go on to the window; a press in the hole does not
    // operate the control under it either.
    event->accept();
    next();
}

bool GuideOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // The rectangle is measured once per step; a resized window only moves the card.
        setGeometry(parentWidget()->rect());
        // Comes after the layer's own resize, because _placeCard reads the layer's size.
        _placeCard();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
