#pragma once

#include "core/platform/platform_plugin.h"

namespace quorvel {

// The OS secure credential store.
// Registered as unavailable until its feature is built.
class SecureStorage : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "secure_storage";
    using PlatformPlugin::PlatformPlugin;
};

} // namespace quorvel
