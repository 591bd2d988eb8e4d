#pragma once

#include "core/guide/guide_step.h"

#include <QFuture>
#include <QList>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace quorvel {

class GuideOverlay;

// Runs page guides: short walkthroughs of the screen the user looks at. Only one guide shows at a time
// in the whole application, and nothing about guides is remembered.
class PageGuide {
public:
    // Space kept between the card and the window's edges, and between the card and its target.
    static constexpr int kEdge = 16;
    static constexpr int kTargetGap = 14;
    static constexpr int kMaxCardWidth = 380;
    // Below the target when at least this much room is left below it.
    static constexpr int kRoomBelow = 210;

    // Shows the steps whose title is not blank over the window of `context`. The future completes when
    // the guide has ended, or at once when a guide is already showing or no step is left.
    static QFuture<void> start(QWidget* context, const QList<GuideStep>& steps);

    // Whether a guide is showing, and its layer.
    static bool isShowing();
    static GuideOverlay* current();

    // The card's width in a window `screenWidth` wide.
    static int cardWidth(int screenWidth);
    // Where the card's surface goes in a window of `screen` size: centred without a target; with one,
    // below it when there is room (or more room than above), otherwise above it.
    static QRect cardGeometry(const QSize& screen, const std::optional<QRectF>& target, const QSize& card);
};

} // namespace quorvel
