#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>
#include <optional>

namespace quorvel {

// Where a guide's card goes in the window it is shown over.
class GuideCardPlacement {
public:
    // Space kept between the card and the window's edges, and between the card and its target.
    static constexpr int kEdge = 16;
    static constexpr int kTargetGap = 14;
    static constexpr int kMaxCardWidth = 380;
    // Below the target when at least this much room is left below it.
    static constexpr int kRoomBelow = 210;

    // The card's width in a window `screenWidth` wide.
    static int cardWidth(int screenWidth);
    // Where the card's surface goes in a window of `screen` size: centred without a target; with one,
    // below it when there is room (or more room than above), otherwise above it.
    static QRect cardGeometry(const QSize& screen, const std::optional<QRectF>& target, const QSize& card);
};

} // namespace quorvel
