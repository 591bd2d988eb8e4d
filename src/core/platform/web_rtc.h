#pragma once

#include "core/platform/platform_plugin.h"

namespace quorvel {

// Capture devices, peer connections, screen and window sources.
// Registered as unavailable until its feature is built.
class WebRtc : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "webrtc";
    using PlatformPlugin::PlatformPlugin;
};

} // namespace quorvel
