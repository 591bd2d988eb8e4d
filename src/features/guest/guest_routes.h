#pragma once

#include <QString>

namespace quorvel {

// The guest pages others open by route (router/screen_registry.h).

// Joining a call as a guest with a link or code.
struct GuestJoinRoute {
    static constexpr const char* kRoute = "guest-join";
};

// Starting a guest meeting as its host.
struct MeetGuestRoute {
    static constexpr const char* kRoute = "meet-guest";
    // An earlier or scheduled call of the host's to start again; empty for a new instant call.
    QString inviteId;
    // The call's title; empty for none.
    QString title = {};
};

// The guest calls planned ahead.
struct ScheduledCallsRoute {
    static constexpr const char* kRoute = "scheduled-calls";
};

} // namespace quorvel
