#pragma once

namespace quorvel {

// The help pages others open by route (router/screen_registry.h).

struct HelpHubRoute {
    static constexpr const char* kRoute = "help-hub";
};

struct GuidedTourRoute {
    static constexpr const char* kRoute = "guided-tour";
};

} // namespace quorvel
