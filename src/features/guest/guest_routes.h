#pragma once

namespace quorvel {

// The guest pages others open by route (router/screen_registry.h).

// Joining a call as a guest with a link or code.
struct GuestJoinRoute {
    static constexpr const char* kRoute = "guest-join";
};

// Starting a guest meeting as its host.
struct MeetGuestRoute {
    static constexpr const char* kRoute = "meet-guest";
};

// The guest calls planned ahead.
struct ScheduledCallsRoute {
    static constexpr const char* kRoute = "scheduled-calls";
};

} // namespace quorvel
