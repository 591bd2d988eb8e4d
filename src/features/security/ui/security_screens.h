#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the security pages that other features open by route.
void registerSecurityScreens(ScreenRegistry& registry);

} // namespace quorvel
