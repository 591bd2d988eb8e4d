#include "core/widgets/kit_focus_ring.h"

#include "core/widgets/kit_palette.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace quorvel {

namespace {

constexpr const char* kOwnRingProperty = "kitOwnFocusRing";
constexpr const char* kRadiusProperty = "kitFocusRadius";
constexpr double kRingWidth = 2;

bool byKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
}

// Watches every focus change of the application and moves the ring. The ring lives in the focused
// control's container and goes with it when that container is deleted; the next focus change makes
// a new one.
class FocusWatcher : public QObject {
public:
    using QObject::QObject;

    KitFocusRing* ring() const { return _ring && _ring->isVisible() ? _ring.data() : nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            _pointerLast = false;
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            _pointerLast = true;
            return false;
        case QEvent::FocusIn:
            break;
        default:
            return false;
        }
        if (!watched->isWidgetType())
            return false;
        auto* target = static_cast<QWidget*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus that moves on its own after a click (a page closed, a control hidden: Qt passes it on
        // as if by Tab) is not shown; the keyboard's next key shows it again.
        if (byKeyboard(reason) && !_pointerLast && KitFocusRing::wantsRing(target)) {
            if (!_ring)
                _ring = new KitFocusRing;
            _ring->setWidget(target);
            _ring->show();
            _ring->raise();
        } else if (_ring && (target != _ring->widget() || reason == Qt::MouseFocusReason)) {
            _ring->setWidget(nullptr);
            _ring->hide();
        }
        return false;
    }

private:
    QPointer<KitFocusRing> _ring;
    bool _pointerLast = false;
};

QPointer<FocusWatcher> g_watcher;

} // namespace

KitFocusRing::KitFocusRing() : QFocusFrame(nullptr)
{
    setObjectName(QStringLiteral("kitFocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KitFocusRing::install()
{
    if (g_watcher || !qApp)
        return;
    g_watcher = new FocusWatcher(qApp);
    qApp->installEventFilter(g_watcher);
}

KitFocusRing* KitFocusRing::showing()
{
    return g_watcher ? g_watcher->ring() : nullptr;
}

void KitFocusRing::setOwnRing(QWidget* widget)
{
    widget->setProperty(kOwnRingProperty, true);
}

void KitFocusRing::setRadius(QWidget* widget, double radius)
{
    widget->setProperty(kRadiusProperty, radius);
}

bool KitFocusRing::wantsRing(const QWidget* widget)
{
    if (!widget || widget->isWindow() || widget->property(kOwnRingProperty).toBool())
        return false;
    // Text fields mark focus with their border (and a caret).
    return !qobject_cast<const QLineEdit*>(widget) && !qobject_cast<const QTextEdit*>(widget) &&
           !qobject_cast<const QPlainTextEdit*>(widget) && !qobject_cast<const QAbstractSpinBox*>(widget) &&
           !qobject_cast<const QComboBox*>(widget);
}

void KitFocusRing::paintEvent(QPaintEvent*)
{
    const QWidget* target = widget();
    if (!target)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(KitPalette::theme().focusRing, kRingWidth));
    painter.setBrush(Qt::NoBrush);
    const QVariant asked = target->property(kRadiusProperty);
    const double inner = asked.isValid() ? asked.toDouble() : KitPalette::theme().filledButtonRadius;
    const QRectF ring =
        QRectF(rect()).adjusted(kRingWidth / 2, kRingWidth / 2, -kRingWidth / 2, -kRingWidth / 2);
    const double radius = std::min(inner + kRingWidth, ring.height() / 2);
    painter.drawRoundedRect(ring, radius, radius);
}

} // namespace quorvel
