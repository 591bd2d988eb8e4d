#pragma once

#include "core/platform/platform_plugin.h"

namespace quorvel {

// Microphone recording with amplitude.
// Registered as unavailable until its feature is built.
class AudioRecorder : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "audio_recorder";
    using PlatformPlugin::PlatformPlugin;
};

} // namespace quorvel
