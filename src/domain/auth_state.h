#pragma once

#include "domain/user_summary.h"

#include <QString>
#include <optional>

namespace quorvel {

// Loading is not a status: it is the state of the session provider while the restore at start runs.
enum class AuthStatus { unauthenticated, authenticated };

// The session: who is signed in on this computer and in which kind of session. Immutable; every
// change replaces it whole.
struct AuthState {
    AuthStatus status = AuthStatus::unauthenticated;
    // The member or guest; absent for a room display and when signed out.
    std::optional<UserSummary> user;
    bool isRoomDevice = false;
    std::optional<QString> roomProfileId;
    QString roomName;
    QString roomCompanyName;
    QString roomCompanyLogoUrl;
    // Read back from the secure store at start rather than opened by a sign-in in this run.
    bool restored = false;
    bool isGuest = false;
    std::optional<QString> guestMeetingId;

    static AuthState signedOut() { return {}; }
    bool isAuthenticated() const { return status == AuthStatus::authenticated; }

    bool operator==(const AuthState&) const = default;
};

} // namespace quorvel
