/*
 * Ties each of two route types to a factory that makes a new page per call. The route value goes
 * unused and no parent is passed, so the factory's caller must take ownership.
 */
#include "features/security/ui/security_screens.h"

#include "features/security/security_routes.h"
#include "features/security/ui/change_password_screen.h"
#include "features/security/ui/security_screen.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerSecurityScreens(ScreenRegistry& registry)
{
    registry.addScreen<SecurityRoute>(
        [](ProviderScope& scope, const SecurityRoute&) { return new SecurityScreen(scope); });
    registry.addScreen<ChangePasswordRoute>(
        [](ProviderScope& scope, const ChangePasswordRoute&) { return new ChangePasswordScreen(scope); });
}

} // namespace quorvel
