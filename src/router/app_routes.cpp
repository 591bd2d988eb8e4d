/*
 * Builds the table that pairs each top-level path with a function creating its page. The pages for
 * sign-in and room pairing also get their navigation wired here: their signals reach the router
 * through the scope, so the screens themselves only announce what was asked for.
 */
#include "router/app_routes.h"

#include "app/home/home_shell.h"
#include "core/state/providers.h"
#include "core/util/async.h"
#include "features/auth/auth_providers.h"
#include "features/auth/ui/biometric_gate.h"
#include "features/auth/ui/login_screen.h"
#include "features/live_workspace/ui/guest_meeting_shell.h"
#include "features/rooms/ui/room_lobby_screen.h"
#include "features/rooms/ui/room_pairing_screen.h"
#include "features/splash/ui/splash_screen.h"
#include "features/workspaces/ui/workspace_select_screen.h"
#include "router/app_router.h"
#include "router/route_paths.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The guest's live meeting. A guest session without a meeting has nothing to show: it ends at once.
QWidget* guestMeeting(ProviderScope& scope)
{
    return new GuestMeetingShell(scope);
}

} // namespace

QList<AppRoute> appRoutes()
{
    return {
        {QString(route_paths::splash), [](ProviderScope& scope) { return new SplashScreen(scope); }},
        {QString(route_paths::login),
         [](ProviderScope& scope) -> QWidget* {
             auto* screen = new LoginScreen(scope);
             // The screen is also the connection's context, so the handler goes away with it. The
             // scope is captured by reference and must outlive the screen.
             QObject::connect(screen, &LoginScreen::roomScreenRequested, screen, [&scope] {
                 // Pushing keeps the sign-in page underneath, so going back from pairing can pop
                 // to it.
                 scope.read(routerProvider)->push(QString(route_paths::roomPairing));
             });
             return screen;
         }},
        {QString(route_paths::guestMeeting), &guestMeeting},
        {QString(route_paths::roomPairing),
         [](ProviderScope& scope) -> QWidget* {
             auto* screen = new RoomPairingScreen(scope);
             QObject::connect(screen, &RoomPairingScreen::backRequested, screen, [&scope] {
                 const auto router = scope.read(routerProvider);
                 // With sign-in below, the stack has two entries and pop returns there. When
                 // pairing is the only entry, pop would do nothing, so the sign-in page is opened
                 // directly.
                 if (router->canPop())
                     router->pop();
                 else
                     router->go(QString(route_paths::login));
             });
             return screen;
         }},
        {QString(route_paths::room), [](ProviderScope& scope) { return new RoomLobbyScreen(scope); }},
        {QString(route_paths::welcome),
         [](ProviderScope& scope) { return new WorkspaceSelectScreen(scope); }},
        {QString(route_paths::home),
         [](ProviderScope& scope) { return new BiometricGate(scope, new HomeShell(scope)); }},
    };
}

} // namespace quorvel
