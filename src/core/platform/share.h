#pragma once

#include "core/platform/platform_plugin.h"

namespace quorvel {

// The system share sheet.
// Registered as unavailable until its feature is built.
class Share : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "share";
    using PlatformPlugin::PlatformPlugin;
};

} // namespace quorvel
