#pragma once

#include "core/platform/platform_plugin.h"

namespace quorvel {

// The OS speech synthesiser.
// Registered as unavailable until its feature is built.
class TextToSpeech : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "text_to_speech";
    using PlatformPlugin::PlatformPlugin;
};

} // namespace quorvel
