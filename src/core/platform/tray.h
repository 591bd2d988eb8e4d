#pragma once

#include "core/platform/platform_plugin.h"

namespace quorvel {

// The tray icon, tooltip and menu.
// Registered as unavailable until its feature is built.
class Tray : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "tray";
    using PlatformPlugin::PlatformPlugin;
};

} // namespace quorvel
