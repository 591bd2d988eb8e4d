/*
 * Maps a session and a location to the page to go to, or to nothing when the location may stay.
 * The checks run from loading through signed out, room display and guest to member, and the first
 * that applies decides.
 */
#include "router/app_redirect.h"

#include "router/route_paths.h"

namespace quorvel {

namespace {

std::optional<QString> goUnlessAt(const QString& location, QLatin1String target)
{
    // Answering nothing at the target itself is what ends the router's repeated asking.
    if (location == target)
        return std::nullopt;
    return QString(target);
}

bool isEntryPage(const QString& location)
{
    return location == route_paths::login || location == route_paths::splash ||
           location == route_paths::guestMeeting || location == route_paths::roomPairing;
}

} // namespace

bool isSignedIn(const AsyncValue<AuthState>& session)
{
    if (session.isLoading() || session.hasError())
        return false;
    const AuthState* state = session.valueOrNull();
    return state && state->isAuthenticated();
}

std::optional<QString> appRedirect(const AsyncValue<AuthState>& session, const QString& location)
{
    if (session.isLoading())
        return goUnlessAt(location, route_paths::splash);
    if (!isSignedIn(session)) {
        if (location == route_paths::login || location == route_paths::roomPairing)
            return std::nullopt;
        return QString(route_paths::login);
    }
    // The value is read only here, after loading, failed and unauthenticated sessions have
    // returned.
    const AuthState& state = session.value();
    if (state.isRoomDevice)
        return goUnlessAt(location, route_paths::room);
    if (state.isGuest)
        return goUnlessAt(location, route_paths::guestMeeting);
    if (!isEntryPage(location))
        return std::nullopt;
    // A session opened in this run chooses its workspace first.
    return QString(state.restored ? route_paths::home : route_paths::welcome);
}

} // namespace quorvel
