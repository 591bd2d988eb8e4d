/*
 * Ties ProxySettingsRoute to a builder that makes a new ProxySettingsScreen in the given scope and
 * takes nothing else from the route.
 */
#include "features/settings/ui/settings_screens.h"

#include "features/settings/settings_routes.h"
#include "features/settings/ui/proxy_settings_screen.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerSettingsScreens(ScreenRegistry& registry)
{
    registry.addScreen<ProxySettingsRoute>(
        [](ProviderScope& scope, const ProxySettingsRoute&) { return new ProxySettingsScreen(scope); });
}

} // namespace quorvel
