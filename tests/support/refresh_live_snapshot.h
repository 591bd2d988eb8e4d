#pragma once

#include "core/util/async.h"
#include "features/live_workspace/live_workspace_controller.h"

#include <QTest>

namespace quorvel::testing {

// A snapshot asked for after a change on the server. A refresh already running may have been asked
// before the change, and the controller drops a refresh asked for while one runs: this one starts once
// that one has ended. True once its answer (or failure) is in; false when a refresh never ends.
[[nodiscard]] inline bool refreshLiveSnapshot(LiveWorkspaceController& controller)
{
    if (!QTest::qWaitFor([&controller] { return !controller.state().refreshing; }))
        return false;
    spawn(controller.refreshSnapshot());
    return QTest::qWaitFor([&controller] { return !controller.state().refreshing; });
}

} // namespace quorvel::testing
