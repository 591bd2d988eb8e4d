#include "core/widgets/app_filter_bar.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

namespace quorvel {

namespace {

constexpr int kSpacing = 8;
constexpr int kEnds = 12;

} // namespace

AppFilterBar::AppFilterBar(QList<QWidget*> chips, int height, QWidget* parent)
    : KitScrollArea(parent)
    , _chips(std::move(chips))
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (_chips.isEmpty()) {
        setFixedHeight(0);
        hide();
        return;
    }
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    // The same spacing at both ends, so the box layout's mirroring keeps it right in either direction.
    row->setContentsMargins(kEnds, 0, kEnds, 0);
    row->setSpacing(kSpacing);
    for (QWidget* chip : _chips)
        row->addWidget(chip, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setContent(strip);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A mouse wheel scrolls the strip sideways.
void AppFilterBar::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    QScrollBar* bar = horizontalScrollBar();
    if (step == 0 || bar->maximum() == 0) {
        event->ignore();
        return;
    }
    bar->setValue(bar->value() - step / 2);
    event->accept();
}

} // namespace quorvel
