#pragma once

#include "core/platform/platform_plugin.h"

namespace quorvel {

// Playback of audio files and ring tones.
// Registered as unavailable until its feature is built.
class AudioPlayer : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "audio_player";
    using PlatformPlugin::PlatformPlugin;
};

} // namespace quorvel
