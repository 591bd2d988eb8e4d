#pragma once

#include "core/platform/platform_plugin.h"

namespace quorvel {

// The link that started the program and links opened while it runs.
// Registered as unavailable until its feature is built.
class AppLinks : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "app_links";
    using PlatformPlugin::PlatformPlugin;
};

} // namespace quorvel
