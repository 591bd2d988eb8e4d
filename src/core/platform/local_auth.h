#pragma once

#include "core/platform/platform_plugin.h"

namespace quorvel {

// The biometric prompt.
// Registered as unavailable until its feature is built.
class LocalAuth : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "local_auth";
    using PlatformPlugin::PlatformPlugin;
};

} // namespace quorvel
