/*
 * Ties two route types to widgets in the registry it is given. The sheet route opens a modal sheet
 * over the caller's context and returns nothing, while the card route returns a new widget placed
 * under route.parent.
 */
#include "features/qsign/ui/qsign_screens.h"

#include "features/qsign/qsign_routes.h"
#include "features/qsign/ui/qualified_signing_sheet.h"
#include "features/qsign/ui/signing_identity_card.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerQsignScreens(ScreenRegistry& registry)
{
    registry.addSheet<QualifiedSigningRoute>(
        [](QWidget* context, ProviderScope& scope, const QualifiedSigningRoute& route) {
            QualifiedSigningSheet::show(context, scope, route.meetingId);
        });
    registry.addScreen<SigningIdentityCardRoute>(
        [](ProviderScope& scope, const SigningIdentityCardRoute& route) {
            return new SigningIdentityCard(scope, route.parent);
        });
}

} // namespace quorvel
