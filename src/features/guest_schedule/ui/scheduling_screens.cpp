/*
 * Ties ScheduledCallsRoute to a factory that builds a new ScheduledCallsScreen from the given
 * scope; the route's own contents are ignored.
 */
#include "features/guest_schedule/ui/scheduling_screens.h"

#include "features/guest/guest_routes.h"
#include "features/guest_schedule/ui/scheduled_calls_screen.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerGuestScheduleScreens(ScreenRegistry& registry)
{
    registry.addScreen<ScheduledCallsRoute>(
        [](ProviderScope& scope, const ScheduledCallsRoute&) { return new ScheduledCallsScreen(scope); });
}

} // namespace quorvel
