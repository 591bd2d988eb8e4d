#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the help pages that other features open by route.
void registerHelpScreens(ScreenRegistry& registry);

} // namespace quorvel
