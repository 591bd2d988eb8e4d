#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the qualified signing sheet and the signing identity card, which other features open by route.
void registerQsignScreens(ScreenRegistry& registry);

} // namespace quorvel
