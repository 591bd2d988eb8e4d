#pragma once

#include "core/platform/platform_plugin.h"

namespace quorvel {

// Permission queries.
// Registered as unavailable until its feature is built.
class Permissions : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "permissions";
    using PlatformPlugin::PlatformPlugin;
};

} // namespace quorvel
