#pragma once

#include "core/platform/platform_plugin.h"

#include <QCoroTask>
#include <QStringList>

namespace quorvel {

// Which network transports the device has ("wifi", "ethernet", "mobile", "bluetooth", "other"; "none"
// alone when there is no network at all), and changes of them.
class Connectivity : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "connectivity";
    using PlatformPlugin::PlatformPlugin;

    // The transports now. Throws when the platform cannot tell; then changes are not reported either.
    virtual QCoro::Task<QStringList> checkConnectivity() = 0;

Q_SIGNALS:
    // The transports after a change.
    void connectivityChanged(const QStringList& transports);
};

} // namespace quorvel
