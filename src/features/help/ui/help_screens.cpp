/*
 * Maps the hub and tour routes to factories, so a page is built only when the registry calls its
 * lambda, not at registration.
 */
#include "features/help/ui/help_screens.h"

#include "features/help/help_routes.h"
#include "features/help/ui/guided_tour_screen.h"
#include "features/help/ui/help_hub_screen.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerHelpScreens(ScreenRegistry& registry)
{
    registry.addPage<HelpHubRoute>([](const HelpHubRoute&) { return new HelpHubScreen; });
    registry.addPage<GuidedTourRoute>([](const GuidedTourRoute&) { return new GuidedTourScreen; });
}

} // namespace quorvel
