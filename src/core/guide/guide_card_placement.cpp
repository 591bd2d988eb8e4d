/*
 * Computes the card's width and place from plain sizes, without touching a widget. The width comes
 * first, because the caller needs it to find the card's height before asking for the geometry.
 */
#include "core/guide/guide_card_placement.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

int GuideCardPlacement::cardWidth(int screenWidth)
{
    // A window 360 wide gives 328; from 412 on the width stays 380.
    return std::min(screenWidth - 2 * kEdge, kMaxCardWidth);
}

QRect GuideCardPlacement::cardGeometry(const QSize& screen, const std::optional<QRectF>& target,
                                       const QSize& card)
{
    const int w = card.width();
    const int h = card.height();
    if (!target) {
        const int left = std::max(kEdge, (screen.width() - w) / 2);
        const int top = std::max(kEdge, (screen.height() - h) / 2);
        return {left, top, w, h};
    }
    const double roomBelow = screen.height() - target->bottom();
    const double roomAbove = target->top();
    const double centred = target->center().x() - w / 2.0;
    // The inner max keeps the upper bound from falling below kEdge in a narrow window, as
    // std::clamp requires ordered bounds.
    const int left = int(
        std::round(std::clamp(centred, double(kEdge), double(std::max(kEdge, screen.width() - w - kEdge)))));
    if (roomBelow >= kRoomBelow || roomBelow >= roomAbove) {
        const int top =
            int(std::round(std::min(target->bottom() + kTargetGap, double(screen.height() - kEdge))));
        return {left, top, w, h};
    }
    // Above: the bottom edge sits over the target; the top stays on the window.
    const int bottom = int(std::round(target->top() - kTargetGap));
    // With a target from 600 to 700 in a window 800 high, a card 200 high ends at 586 and starts
    // at 386.
    return {left, std::max(0, bottom - h), w, h};
}

} // namespace quorvel
