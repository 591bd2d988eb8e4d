#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the app lock card and the identity gate before signing, which other features open by route.
void registerAuthScreens(ScreenRegistry& registry);

} // namespace quorvel
