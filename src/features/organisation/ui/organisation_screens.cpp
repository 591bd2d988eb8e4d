/*
 * Fills the registry with one factory per route, so that code holding just a route can open these
 * screens. Each factory creates its widget and then wires the callbacks carried by the route to
 * the widget's signals. The two sheets are opened here through their own open functions, while the
 * page is returned unopened.
 */
#include "features/organisation/ui/organisation_screens.h"

#include "core/state/provider_scope.h"
#include "features/organisation/organisation_routes.h"
#include "features/organisation/ui/add_organization_screen.h"
#include "features/organisation/ui/company_switcher.h"
#include "features/organisation/ui/organization_chooser.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerOrganisationScreens(ScreenRegistry& registry)
{
    registry.addSheet<OrganizationChooserRoute>(
        [](QWidget* context, ProviderScope& scope, const OrganizationChooserRoute& route) {
            OrganizationChooser* chooser = OrganizationChooser::open(scope, context);
            // An empty callback is skipped. The chooser is also the receiver, so the connection
            // ends when it is destroyed.
            if (route.onChosen)
                QObject::connect(chooser, &OrganizationChooser::organizationChosen, chooser, route.onChosen);
            if (route.onAddRequested)
                QObject::connect(chooser, &OrganizationChooser::addRequested, chooser, route.onAddRequested);
        });
    registry.addScreen<AddOrganizationRoute>([](ProviderScope& scope, const AddOrganizationRoute& route) {
        auto* screen = new AddOrganizationScreen(scope);
        if (route.onConfirmed)
            QObject::connect(screen, &AddOrganizationScreen::organizationConfirmed, screen,
                             route.onConfirmed);
        return screen;
    });
    registry.addSheet<CompanySwitcherRoute>(
        [](QWidget* context, ProviderScope& scope, const CompanySwitcherRoute& route) {
            CompanySwitcherSheet* sheet = CompanySwitcherSheet::open(scope, context);
            if (route.onChosen)
                QObject::connect(sheet, &CompanySwitcherSheet::chosen, sheet, route.onChosen);
        });
}

} // namespace quorvel
