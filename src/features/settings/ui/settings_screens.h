#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the proxy settings page, that other features open by route.
void registerSettingsScreens(ScreenRegistry& registry);

} // namespace quorvel
