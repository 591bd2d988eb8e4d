#pragma once

#include <QMargins>
#include <Qt>

namespace quorvel {

// The kit gives spacing as start, top, end, bottom (QMargins' left is the start side, its right the
// end side). These are the left, top, right, bottom margins of that spacing in `direction`.
constexpr QMargins visualMargins(const QMargins& startTopEndBottom, Qt::LayoutDirection direction)
{
    if (direction == Qt::RightToLeft)
        return {startTopEndBottom.right(), startTopEndBottom.top(), startTopEndBottom.left(),
                startTopEndBottom.bottom()};
    return startTopEndBottom;
}

} // namespace quorvel
