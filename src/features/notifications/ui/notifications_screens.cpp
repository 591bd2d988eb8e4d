/*
 * Ties the notifications route to its screen by giving the registry a factory that makes a new
 * NotificationsScreen for the scope it is handed.
 */
#include "features/notifications/ui/notifications_screens.h"

#include "features/notifications/notifications_routes.h"
#include "features/notifications/ui/notifications_screen.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerNotificationsScreens(ScreenRegistry& registry)
{
    registry.addScreen<NotificationsRoute>(
        [](ProviderScope& scope, const NotificationsRoute&) { return new NotificationsScreen(scope); });
}

} // namespace quorvel
