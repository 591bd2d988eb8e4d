#pragma once

#include "core/platform/wake_lock.h"

namespace quorvel {

class PluginRegistrar;

// The desktop's screen saver inhibition (org.freedesktop.ScreenSaver on the session bus): one inhibit
// cookie while enabled. Without the service both calls throw and the display may dim as usual.
class ScreenSaverWakeLock : public WakeLock {
    Q_OBJECT
public:
    using WakeLock::WakeLock;

    QCoro::Task<> enable() override;
    QCoro::Task<> disable() override;

private:
    quint32 _cookie = 0;
    bool _held = false;
    bool _wanted = false;
};

void RegisterWakeLockPlugin(PluginRegistrar* registrar);

} // namespace quorvel
