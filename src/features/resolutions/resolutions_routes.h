#pragma once

#include <QString>

namespace quorvel {

// A resolution's detail page, opened by route (router/screen_registry.h).
struct ResolutionDetailRoute {
    static constexpr const char* kRoute = "resolution-detail";
    QString resolutionId;
    QString title;
    // The list whose resolutions are reloaded after a vote.
    QString listStatus = QStringLiteral("current");
    // Reloads itself every few seconds (opened from a live meeting).
    bool pollLive = false;
};

} // namespace quorvel
