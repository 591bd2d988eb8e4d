#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the call page that other features open by route.
void registerCallingScreens(ScreenRegistry& registry);
// Registers the host's page of a guest call (MeetGuestRoute).
void registerMeetGuestScreen(ScreenRegistry& registry);

} // namespace quorvel
