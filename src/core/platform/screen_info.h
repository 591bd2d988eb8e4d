#pragma once

#include "core/platform/platform_plugin.h"

namespace quorvel {

// Monitors and their geometry.
// Registered as unavailable until its feature is built.
class ScreenInfo : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "screen_info";
    using PlatformPlugin::PlatformPlugin;
};

} // namespace quorvel
