#include "features/guest/ui/guest_screens.h"

#include "features/guest/guest_routes.h"
#include "features/guest/ui/guest_join_screen.h"
#include "features/guest/ui/meet_guest_screen.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerGuestScreens(ScreenRegistry& registry)
{
    registry.addScreen<GuestJoinRoute>(
        [](ProviderScope& scope, const GuestJoinRoute&) { return new GuestJoinScreen(scope); });
    registry.addScreen<MeetGuestRoute>([](ProviderScope& scope, const MeetGuestRoute& route) {
        return new MeetGuestScreen(scope, MeetGuestOptions{.title = route.title,
                                                           .scheduledInviteId = route.inviteId,
                                                           .resumeCode = {},
                                                           .presetSession = std::nullopt});
    });
}

} // namespace quorvel
