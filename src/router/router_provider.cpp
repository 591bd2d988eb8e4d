// The definition of routerProvider (declared in app_router.h), beside the route table it is made with:
// the table's pages reach the router through it, so it cannot live with the router itself.
#include "core/l10n/locale_controller.h"
#include "features/auth/auth_providers.h"
#include "router/app_router.h"
#include "router/app_routes.h"
#include "router/route_paths.h"

namespace quorvel {

const Provider<std::shared_ptr<AppRouter>> routerProvider([](Ref& ref) {
    auto router = std::make_shared<AppRouter>(appRoutes());
    std::weak_ptr<AppRouter> weak = router;
    ref.listen(authControllerProvider, [weak](const AsyncValue<AuthState>& session) {
        if (auto live = weak.lock())
            live->setSession(session);
    });
    ref.listen(localeControllerProvider, [weak](AppLanguage) {
        if (auto live = weak.lock())
            live->refresh();
    });
    router->setSession(ref.read(authControllerProvider));
    router->go(QString(route_paths::home));
    return router;
});

} // namespace quorvel
