#pragma once

#include "core/util/async.h"
#include "features/live_workspace/live_workspace_controller.h"

#include <QTest>

namespace quorvel::testing {

// A snapshot asked for after a change on the server. A refresh already running may have been asked
// before the change, and the controller drops a refresh asked for while one runs: this one starts once
// that one has ended, and returns when its answer (or failure) is in.
inline void refreshLiveSnapshot(LiveWorkspaceController& controller)
{
    QTRY_VERIFY(!controller.state().refreshing);
    spawn(controller.refreshSnapshot());
    QTRY_VERIFY(!controller.state().refreshing);
}

} // namespace quorvel::testing
