/*
 * Registers the guest join route with a factory that builds its page through the constructor that
 * takes no link.
 */
#include "features/guest/ui/guest_screens.h"

#include "features/guest/guest_routes.h"
#include "features/guest/ui/guest_join_screen.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerGuestScreens(ScreenRegistry& registry)
{
    registry.addScreen<GuestJoinRoute>(
        [](ProviderScope& scope, const GuestJoinRoute&) { return new GuestJoinScreen(scope); });
}

} // namespace quorvel
