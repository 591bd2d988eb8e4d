#pragma once

#include <QString>

namespace quorvel {

// What others open of presence by route (router/screen_registry.h).

// The status picker sheet ("Set your status").
struct PresencePickerRoute {
    static constexpr const char* kRoute = "presence-picker";
};

// The live presence dot of one user, a part to place on an avatar.
struct UserPresenceDotRoute {
    static constexpr const char* kRoute = "user-presence-dot";
    QString userId;
};

} // namespace quorvel
