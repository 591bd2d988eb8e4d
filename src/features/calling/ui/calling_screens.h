#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the call page that other features open by route.
void registerCallingScreens(ScreenRegistry& registry);

} // namespace quorvel
