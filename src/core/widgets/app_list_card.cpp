/*
 * Draws a card around a child widget and, when a tap callback was given, makes it act as a button.
 * Mouse, keyboard and assistive tools all end in the same tap function, which runs the callback.
 * The mouse path starts the ripple on press and taps on release, while the other two go through
 * the public press method, which does both at once. The ripple animation only supplies a progress
 * value and asks for repaints; the painting code turns that value into a circle.
 */
#include "core/widgets/app_list_card.h"

#include "core/theme/app_theme_data.h"
#include "core/widgets/app_card_title.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_focus_ring.h"
#include "core/widgets/kit_insets.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kRippleMs = 320;
constexpr double kCardHoverOpacity = 0.04;
constexpr double kRippleOpacity = 0.10;

// A card that can be tapped is a button: its title is the name, the text after the title the
// description, and pressing it runs the card's tap. A card without a tap is a plain container.
class CardAccessible : public KitContainerAccessible {
public:
    explicit CardAccessible(AppListCard* card) : KitContainerAccessible(card) {}

    // The cast is unchecked: the constructor accepts nothing but an AppListCard.
    AppListCard* card() const { return static_cast<AppListCard*>(widget()); }

    QAccessible::Role role() const override
    {
        return card()->isTappable() ? QAccessible::Button : QAccessible::Client;
    }

    QString text(QAccessible::Text t) const override
    {
        // The role, texts and actions ask the card each time whether it is tappable, so they agree
        // with one another.
        if (!card()->isTappable())
            return KitContainerAccessible::text(t);
        // A name set by the caller wins over the title found in the card. With no usable text
        // inside, value(0) yields an empty string.
        if (t == QAccessible::Name && card()->accessibleName().isEmpty())
            return _texts().value(0);
        if (t == QAccessible::Description && card()->accessibleDescription().isEmpty())
            return _texts().value(1);
        return KitContainerAccessible::text(t);
    }

    QStringList actionNames() const override
    {
        if (!card()->isTappable())
            return KitContainerAccessible::actionNames();
        return QStringList{pressAction()} + KitContainerAccessible::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction())
            card()->press();
        else
            KitContainerAccessible::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == pressAction())
            return {u"Space"_s, u"Return"_s};
        return KitContainerAccessible::keyBindingsForAction(name);
    }

private:
    // The card's title (its first AppCardTitle, else its first text), then the text that follows it.
    QStringList _texts() const
    {
        QList<KitText*> texts;
        for (KitText* text : card()->findChildren<KitText*>()) {
            // Visibility is tested relative to the card, so the texts still count while the card
            // itself is hidden, for example on a page not shown.
            if (text->isVisibleTo(card()) && !text->text().trimmed().isEmpty())
                texts.append(text);
        }
        // Without an AppCardTitle the index stays 0 and the first text serves as title.
        qsizetype title = 0;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (qobject_cast<AppCardTitle*>(texts[i])) {
                title = i;
                break;
            }
        }
        // At most two texts are taken, starting at the title. With the title at index 1 of four,
        // the result is texts 1 and 2; text 0 is left out.
        QStringList result;
        for (qsizetype i = title; i < texts.size() && result.size() < 2; ++i)
            result.append(texts[i]->text());
        return result;
    }
};

} // namespace

AppListCard::AppListCard(QWidget* child, std::function<void()> onTap, QMargins insets, QMargins margin,
                         QWidget* parent)
    : QWidget(parent)
    , _child(child)
    , _onTap(std::move(onTap))
    , _insets(insets)
    , _margin(margin)
    , _ripple(new QVariantAnimation(this))
{
    // The factory is registered under this class's name, which is what the unchecked cast inside
    // it relies on.
    KitAccessibility::install(staticMetaObject.className(), [](QWidget* widget) -> QAccessibleInterface* {
        return new CardAccessible(static_cast<AppListCard*>(widget));
    });
    // The card draws its focus ring along its rounded shape, inside its margin.
    KitFocusRing::setOwnRing(this);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    if (_child)
        layout->addWidget(_child);
    _applyMargins();
    setAttribute(Qt::WA_Hover, isTappable());
    if (isTappable()) {
        setCursor(Qt::PointingHandCursor);
        // Focus comes by the Tab key only, so a mouse click does not bring up the focus ring.
        setFocusPolicy(Qt::TabFocus);
    }
    // Progress runs from 0 to 1, and each new value repaints the card.
    _ripple->setStartValue(0.0);
    _ripple->setEndValue(1.0);
    _ripple->setDuration(kRippleMs);
    _ripple->setEasingCurve(QEasingCurve::OutCubic);
    connect(_ripple, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QRect AppListCard::cardRect() const
{
    // Only the outer margin is removed here; the insets lie inside the card. With the default
    // margin the card ends 12 above the widget's bottom edge.
    return rect().marginsRemoved(visualMargins(_margin, layoutDirection()));
}

void AppListCard::_applyMargins()
{
    // The child has to clear both spacings: the defaults give 14 on three sides and 14 + 12 = 26
    // at the bottom. Layout margins are physical left and right, so start and end are resolved by
    // the current direction.
    layout()->setContentsMargins(visualMargins(_insets + _margin, layoutDirection()));
}

void AppListCard::press()
{
    if (!isTappable())
        return;
    _rippleCentre = QRectF(cardRect()).center();
    // Starting an animation that is already running does nothing, so it is stopped first to make a
    // quick second press begin a new ripple.
    _ripple->stop();
    _ripple->start();
    _tap();
}

void AppListCard::_tap()
{
    if (_onTap)
        _onTap();
}

void AppListCard::paintEvent(QPaintEvent*)
{
    const AppThemeData& theme = KitPalette::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double border = theme.cardBorderWidth;
    // A stroke is centred on its path, so the path moves in by half the border to keep the whole
    // stroke within the card.
    const QRectF card = QRectF(cardRect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath shape;
    shape.addRoundedRect(card, theme.cardRadius, theme.cardRadius);
    painter.fillPath(shape, theme.cardBackground);

    if (isTappable()) {
        painter.save();
        // The ripple's circle outgrows the card, so the clip holds it to the rounded shape;
        // restore() lifts the clip before the outline is drawn.
        painter.setClipPath(shape);
        const QColor ink = KitPalette::current().primary;
        if (_hovered || _pressed)
            painter.fillPath(shape, KitPalette::tint(ink, kCardHoverOpacity));
        const double progress = _ripple->currentValue().toDouble();
        // While the button is held the ripple stays at full strength, even after the animation has
        // ended. Once released it is drawn only as long as the animation still runs.
        if (_ripple->state() == QAbstractAnimation::Running || _pressed) {
            // No point of the card is farther from the centre of the ripple than the diagonal, so
            // the full circle covers it all. A card of 300 by 400 has a reach of 500; at progress
            // 0.75 the radius is 375 and the released ripple's opacity 0.10 * 0.25 = 0.025.
            const double reach = std::hypot(card.width(), card.height());
            const double fade = _pressed ? 1.0 : 1.0 - progress;
            painter.setPen(Qt::NoPen);
            painter.setBrush(KitPalette::tint(ink, kRippleOpacity * fade));
            painter.drawEllipse(_rippleCentre, reach * progress, reach * progress);
        }
        painter.restore();
    }
    painter.setBrush(Qt::NoBrush);
    if (hasFocus()) {
        painter.setPen(QPen(theme.focusRing, 2));
        // With a border of 1 this path lies 1 inside the card's edge, so the ring, 2 wide, just
        // touches that edge.
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), theme.cardRadius, theme.cardRadius);
    } else {
        painter.setPen(QPen(theme.cardBorder, border));
        painter.drawPath(shape);
    }
}

void AppListCard::mousePressEvent(QMouseEvent* event)
{
    // A press on the margin is not a press on the card and goes to the base class.
    if (!isTappable() || event->button() != Qt::LeftButton ||
        !cardRect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    _pressed = true;
    _rippleCentre = event->position();
    _ripple->stop();
    _ripple->start();
    event->accept();
}

void AppListCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a release that follows an accepted press counts.
    if (!_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    _pressed = false;
    update();
    // Dragging off the card before letting go cancels the tap. The callback runs last, after the
    // pressed state is cleared.
    if (cardRect().contains(event->position().toPoint()))
        _tap();
}

void AppListCard::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (isTappable() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        press();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppListCard::enterEvent(QEnterEvent* event)
{
    _hovered = true;
    update();
    QWidget::enterEvent(event);
}

void AppListCard::leaveEvent(QEvent* event)
{
    _hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void AppListCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Start and end swap sides with the reading direction.
    if (event->type() == QEvent::LayoutDirectionChange)
        _applyMargins();
}

} // namespace quorvel
