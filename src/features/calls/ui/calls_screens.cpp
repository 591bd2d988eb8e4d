#include "features/calls/ui/calls_screens.h"

#include "features/calls/calls_routes.h"
#include "features/calls/ui/call_screen.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerCallsScreens(ScreenRegistry& registry)
{
    registry.addPage<CallRoute>([](const CallRoute& route) {
        return new CallScreen(route.callId, route.threadId, route.callerName, route.video);
    });
}

} // namespace quorvel
