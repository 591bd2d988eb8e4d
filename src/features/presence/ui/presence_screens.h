#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the status picker and the user's presence dot, which other features open by route.
void registerPresenceScreens(ScreenRegistry& registry);

} // namespace quorvel
