#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the live workspace for the route others open it by (LiveWorkspaceRoute).
void registerLiveWorkspaceScreens(ScreenRegistry& registry);

} // namespace quorvel
