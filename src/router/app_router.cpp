#include "router/app_router.h"

#include "core/l10n/locale_controller.h"
#include "features/auth/auth_providers.h"
#include "router/app_redirect.h"
#include "router/app_routes.h"
#include "router/route_paths.h"

namespace quorvel {

AppRouter::AppRouter(QList<AppRoute> routes, QObject* parent) : QObject(parent), _routes(std::move(routes))
{
}

const AppRoute* AppRouter::routeFor(const QString& path) const
{
    for (const AppRoute& route : _routes) {
        if (route.path == path)
            return &route;
    }
    return nullptr;
}

void AppRouter::go(const QString& path)
{
    _navigate({path});
}

void AppRouter::push(const QString& path)
{
    QStringList stack = _stack;
    stack << path;
    _navigate(stack);
}

void AppRouter::pop()
{
    if (!canPop())
        return;
    QStringList stack = _stack;
    stack.removeLast();
    _navigate(stack);
}

void AppRouter::setSession(AsyncValue<AuthState> session)
{
    _session = std::move(session);
    refresh();
}

void AppRouter::refresh()
{
    if (!_stack.isEmpty())
        _navigate(_stack);
}

void AppRouter::_navigate(QStringList stack)
{
    for (int hop = 0; hop < kRedirectLimit; ++hop) {
        const std::optional<QString> target = appRedirect(_session, stack.last());
        if (!target)
            break;
        // A redirect replaces the whole stack, as going there directly would.
        stack = QStringList{*target};
    }
    if (stack == _stack)
        return;
    _stack = stack;
    Q_EMIT stackChanged();
}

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
