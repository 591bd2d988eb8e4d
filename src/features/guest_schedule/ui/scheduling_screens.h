#pragma once

namespace quorvel {

class ScreenRegistry;

// The scheduled guest calls' pages that others open by route.
void registerGuestScheduleScreens(ScreenRegistry& registry);

} // namespace quorvel
