#pragma once

#include "core/platform/platform_plugin.h"

namespace quorvel {

// The system time zone.
// Registered as unavailable until its feature is built.
class TimeZone : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "time_zone";
    using PlatformPlugin::PlatformPlugin;
};

} // namespace quorvel
