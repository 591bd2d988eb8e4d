#pragma once

class QWidget;

namespace quorvel {

// What others open of sign-in and the device's lock by route (router/screen_registry.h).

// The card of the app lock settings (PIN and biometrics), a part to place on a page.
struct AppLockCardRoute {
    static constexpr const char* kRoute = "app-lock-card";
    // The page part it is built inside, so that it takes its place in the keyboard order there.
    QWidget* parent = nullptr;
};

// The identity gate before adding a signature: true when the user may sign now (a biometric check where
// the organisation and the user ask for one), shown over the asking page.
struct SignAuthorizationRoute {
    static constexpr const char* kRoute = "sign-authorization";
    using Result = bool;
};

} // namespace quorvel
