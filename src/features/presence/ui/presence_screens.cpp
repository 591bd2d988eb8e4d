/*
 * Ties the two presence routes to their widgets, passing the route's user id on to the dot.
 */
#include "features/presence/ui/presence_screens.h"

#include "core/util/async.h"
#include "features/presence/presence_routes.h"
#include "features/presence/ui/presence_widgets.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerPresenceScreens(ScreenRegistry& registry)
{
    registry.addSheet<PresencePickerRoute>(
        [](QWidget* context, ProviderScope& scope, const PresencePickerRoute&) {
            // The picker is a coroutine that ends when the sheet closes, so it is started here
            // without waiting.
            spawn(showPresencePicker(context, scope));
        });
    registry.addScreen<UserPresenceDotRoute>([](ProviderScope& scope, const UserPresenceDotRoute& route) {
        return new UserPresenceDot(scope, route.userId);
    });
}

} // namespace quorvel
