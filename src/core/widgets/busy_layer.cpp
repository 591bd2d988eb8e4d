/*
 * Keeps a tinted overlay the same size as the widget it covers: it sits outside that widget's
 * layout, so it takes the size once when built and again through an event filter on each resize.
 */
#include "core/widgets/busy_layer.h"

#include "core/widgets/kit_palette.h"
#include "core/widgets/progress_spinner.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

// `covered` must not be null: it becomes the parent and is used at once.
BusyLayer::BusyLayer(QWidget* covered) : QWidget(covered)
{
    setObjectName(QStringLiteral("busyLayer"));
    // Taps land here, not on the page beneath.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new ProgressSpinner(ProgressSpinner::kDefaultSize, this), 0, Qt::AlignCenter);
    covered->installEventFilter(this);
    setGeometry(covered->rect());
    hide();
}

bool BusyLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        // Brings the layer back above siblings added since.
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void BusyLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), KitPalette::tint(KitPalette::theme().pageBackground, 0.6));
}

} // namespace quorvel
