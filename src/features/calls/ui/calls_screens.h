#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the call page that other features open by route.
void registerCallsScreens(ScreenRegistry& registry);

} // namespace quorvel
