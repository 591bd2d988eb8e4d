#pragma once

#include "core/desktop/app_lifecycle_provider.h"

#include <Qt>

namespace quorvel {

// The state a window's state stands for on the desktop: a hidden or minimised window is paused, any
// other is resumed. Losing the focus is not leaving: a member reading beside another window is still
// there.
constexpr AppLifecycleState lifecycleForWindow(bool visible, Qt::WindowStates states)
{
    if (!visible || states.testFlag(Qt::WindowMinimized))
        return AppLifecycleState::paused;
    return AppLifecycleState::resumed;
}

} // namespace quorvel
