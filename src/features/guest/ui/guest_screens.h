#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the guest pages that other features open by route.
void registerGuestScreens(ScreenRegistry& registry);

} // namespace quorvel
