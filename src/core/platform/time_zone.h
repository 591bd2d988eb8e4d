#pragma once

#include "core/platform/platform_plugin.h"

#include <QCoroTask>
#include <QString>

namespace quorvel {

// The system time zone.
class TimeZone : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "time_zone";
    using PlatformPlugin::PlatformPlugin;

    // The computer's time zone identifier as the system names it (an IANA name such as
    // "Asia/Riyadh" on Linux); may throw when the system cannot tell.
    virtual QCoro::Task<QString> localTimezone() = 0;
};

} // namespace quorvel
