#include "core/widgets/kit_scroll_area.h"

#include "core/widgets/kit_accessibility.h"

namespace quorvel {

KitScrollArea::KitScrollArea(QWidget* parent) : QScrollArea(parent)
{
    KitAccessibility::install();
    // Not a stop of its own on the Tab path: the controls inside are, and focusing one scrolls it
    // into view.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
}

void KitScrollArea::setContent(QWidget* content)
{
    setWidget(content);
    content->setAutoFillBackground(false);
}

} // namespace quorvel
