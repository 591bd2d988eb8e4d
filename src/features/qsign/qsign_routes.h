#pragma once

#include <QString>

class QWidget;

namespace quorvel {

// The sheet that sends a meeting's documents for qualified signing, opened by route
// (router/screen_registry.h).
struct QualifiedSigningRoute {
    static constexpr const char* kRoute = "qualified-signing";
    QString meetingId;
};

// The card of the user's signing identity for qualified signatures, a part to place on a page.
struct SigningIdentityCardRoute {
    static constexpr const char* kRoute = "signing-identity-card";
    // The page part it is built inside, so that it takes its place in the keyboard order there.
    QWidget* parent = nullptr;
};

} // namespace quorvel
