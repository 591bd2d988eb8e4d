#pragma once

#include "core/platform/platform_plugin.h"

#include <QCoroTask>

namespace quorvel {

// Keeps the display awake while a screen needs it (a live meeting). Failures are the platform's
// business: both calls may throw, and callers ignore that.
class WakeLock : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "wake_lock";
    using PlatformPlugin::PlatformPlugin;

    virtual QCoro::Task<> enable() = 0;
    virtual QCoro::Task<> disable() = 0;
};

} // namespace quorvel
