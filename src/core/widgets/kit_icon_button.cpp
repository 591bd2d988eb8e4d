/*
 * Sets up a tool button for icon-only use, all in its constructor.
 */
#include "core/widgets/kit_icon_button.h"

#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_focus_ring.h"

namespace quorvel {

namespace {

constexpr double kRingRadius = 8;

} // namespace

KitIconButton::KitIconButton(QWidget* parent) : QToolButton(parent)
{
    KitAccessibility::install();
    // KitFocusRing adds its 2 pixel width, so the ring's outer radius is at most 10.
    KitFocusRing::setRadius(this, kRingRadius);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, while a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

} // namespace quorvel
