#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the resolution detail page, which other features open by route.
void registerResolutionsScreens(ScreenRegistry& registry);

} // namespace quorvel
