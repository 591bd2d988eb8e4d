#pragma once

#include "core/platform/platform_plugin.h"

namespace quorvel {

// Network reachability changes.
// Registered as unavailable until its feature is built.
class Connectivity : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "connectivity";
    using PlatformPlugin::PlatformPlugin;
};

} // namespace quorvel
