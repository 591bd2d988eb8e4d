/*
 * Connects two route types to the code that serves them: the card route builds a widget under the
 * parent the route carries, while the question route returns what the signing check gives for the
 * asking widget.
 */
#include "features/auth/ui/auth_screens.h"

#include "features/auth/auth_routes.h"
#include "features/auth/ui/app_lock_card.h"
#include "features/auth/ui/sign_authorization.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerAuthScreens(ScreenRegistry& registry)
{
    registry.addScreen<AppLockCardRoute>([](ProviderScope& scope, const AppLockCardRoute& route) {
        return new AppLockCard(scope, route.parent);
    });
    registry.addQuestion<SignAuthorizationRoute>(
        [](QWidget* context, ProviderScope& scope, const SignAuthorizationRoute&) {
            return signing::ensureSignAuthorized(scope, context);
        });
}

} // namespace quorvel
