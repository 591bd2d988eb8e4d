#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the meeting page, the versions of its documents and the meetings an action may be filed
// under, which other features open by route.
void registerMeetingsScreens(ScreenRegistry& registry);

} // namespace quorvel
