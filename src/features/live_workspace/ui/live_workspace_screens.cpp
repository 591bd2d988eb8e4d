/*
 * Gives the registry a factory for the live workspace route, which builds a LiveWorkspaceScreen
 * from the route's meeting id, meeting title and organizer name.
 */
#include "features/live_workspace/ui/live_workspace_screens.h"

#include "features/live/live_routes.h"
#include "features/live_workspace/ui/live_workspace_screen.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerLiveWorkspaceScreens(ScreenRegistry& registry)
{
    registry.addScreen<LiveWorkspaceRoute>([](ProviderScope& scope, const LiveWorkspaceRoute& route) {
        return new LiveWorkspaceScreen(scope, route.meetingId, route.meetingTitle, route.organizerName);
    });
}

} // namespace quorvel
