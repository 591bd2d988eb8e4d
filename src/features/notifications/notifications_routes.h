#pragma once

namespace quorvel {

// The notification centre, opened by route (router/screen_registry.h).
struct NotificationsRoute {
    static constexpr const char* kRoute = "notifications";
};

} // namespace quorvel
