#pragma once

#include "core/platform/platform_plugin.h"

namespace quorvel {

// Opening links and settings pages.
// Registered as unavailable until its feature is built.
class UrlLauncher : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "url_launcher";
    using PlatformPlugin::PlatformPlugin;
};

} // namespace quorvel
