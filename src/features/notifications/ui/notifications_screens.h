#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the notification centre that other features open by route.
void registerNotificationsScreens(ScreenRegistry& registry);

} // namespace quorvel
