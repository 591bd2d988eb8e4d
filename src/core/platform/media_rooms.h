#pragma once

#include "core/platform/platform_plugin.h"

namespace quorvel {

// The native side of the media-room client.
// Registered as unavailable until its feature is built.
class MediaRooms : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "media_rooms";
    using PlatformPlugin::PlatformPlugin;
};

} // namespace quorvel
