#pragma once

namespace quorvel {

// The proxy settings page, opened by route (router/screen_registry.h).
struct ProxySettingsRoute {
    static constexpr const char* kRoute = "proxy-settings";
};

} // namespace quorvel
