/*
 * Ties the detail route to its page: the registered function builds a new ResolutionDetailScreen
 * from the route's fields on each call, passing them in the constructor's order.
 */
#include "features/resolutions/ui/resolutions_screens.h"

#include "features/resolutions/resolutions_routes.h"
#include "features/resolutions/ui/resolution_detail_screen.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerResolutionsScreens(ScreenRegistry& registry)
{
    registry.addScreen<ResolutionDetailRoute>([](ProviderScope& scope, const ResolutionDetailRoute& route) {
        return new ResolutionDetailScreen(scope, route.resolutionId, route.title, route.listStatus,
                                          route.pollLive);
    });
}

} // namespace quorvel
