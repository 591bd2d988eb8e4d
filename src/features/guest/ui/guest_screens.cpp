#include "features/guest/ui/guest_screens.h"

#include "features/guest/guest_routes.h"
#include "features/guest/ui/guest_join_screen.h"
#include "features/guest/ui/meet_guest_screen.h"
#include "features/guest/ui/scheduled_calls_screen.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerGuestScreens(ScreenRegistry& registry)
{
    registry.addScreen<GuestJoinRoute>(
        [](ProviderScope& scope, const GuestJoinRoute&) { return new GuestJoinScreen(scope); });
    registry.addScreen<MeetGuestRoute>(
        [](ProviderScope& scope, const MeetGuestRoute&) { return new MeetGuestScreen(scope); });
    registry.addPage<ScheduledCallsRoute>(
        [](const ScheduledCallsRoute&) { return new ScheduledCallsScreen; });
}

} // namespace quorvel
