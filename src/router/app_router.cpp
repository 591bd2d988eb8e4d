/*
 * Keeps the stack of locations and sends each change through _navigate, which settles the redirect
 * before it stores the stack and signals.
 */
#include "router/app_router.h"

#include "router/app_redirect.h"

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

// Before the first go the stack is empty, and _navigate needs a last entry to read.
void AppRouter::refresh()
{
    if (!_stack.isEmpty())
        _navigate(_stack);
}

void AppRouter::_navigate(QStringList stack)
{
    // While the session loads, "/welcome" becomes the splash page on the first hop, and the second
    // hop finds nothing to change and stops.
    for (int hop = 0; hop < kRedirectLimit; ++hop) {
        const std::optional<QString> target = appRedirect(_session, stack.last());
        if (!target)
            break;
        // A redirect replaces the whole stack, as going there directly would.
        stack = QStringList{*target};
    }
    // A refresh that leaves the stack as it was emits no signal.
    if (stack == _stack)
        return;
    _stack = stack;
    Q_EMIT stackChanged();
}

} // namespace quorvel
