#pragma once

namespace quorvel {

// The security pages others open by route (router/screen_registry.h).

struct SecurityRoute {
    static constexpr const char* kRoute = "security";
};

struct ChangePasswordRoute {
    static constexpr const char* kRoute = "change-password";
};

} // namespace quorvel
