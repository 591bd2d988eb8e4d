#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the live pages that other features open by route.
void registerLiveScreens(ScreenRegistry& registry);

} // namespace quorvel
