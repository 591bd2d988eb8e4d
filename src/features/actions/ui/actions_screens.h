#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the action item sheet, which other features open by route.
void registerActionsScreens(ScreenRegistry& registry);

} // namespace quorvel
