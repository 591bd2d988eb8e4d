#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the microphone and speaker check, which the profile opens by route.
void registerAudioCheckScreens(ScreenRegistry& registry);

} // namespace quorvel
