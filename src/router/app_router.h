#pragma once

#include "core/state/async_value.h"
#include "core/state/provider.h"
#include "domain/auth_state.h"
#include "router/app_route.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>

namespace quorvel {

// The application's one router: a stack of top-level locations (the last is the current one), the
// table of their pages and the redirect that keeps the user on the entry page the session belongs on.
// The redirect runs on every navigation and again on every `refresh` (a change of the session or of
// the language). It starts nowhere; the first `go` (to "/", as the platform's default route) places it.
class AppRouter : public QObject {
    Q_OBJECT
public:
    // A redirect that keeps answering with new places gives up after this many and stays.
    static constexpr int kRedirectLimit = 8;

    explicit AppRouter(QList<AppRoute> routes, QObject* parent = nullptr);

    QStringList stack() const { return _stack; }
    QString location() const { return _stack.isEmpty() ? QString() : _stack.last(); }
    // The route of `path`, or null when no route matches it.
    const AppRoute* routeFor(const QString& path) const;

    // Replaces the stack with `path` (after the redirect).
    void go(const QString& path);
    // Puts `path` on top of the current location (after the redirect).
    void push(const QString& path);
    bool canPop() const { return _stack.size() > 1; }
    // Back to the location below; nothing happens at the bottom.
    void pop();

    const AsyncValue<AuthState>& session() const { return _session; }
    // The session the redirect reads; the redirect runs again at once.
    void setSession(AsyncValue<AuthState> session);
    // Runs the redirect again at the current location.
    void refresh();

Q_SIGNALS:
    void stackChanged();

private:
    void _navigate(QStringList stack);

    QList<AppRoute> _routes;
    QStringList _stack;
    AsyncValue<AuthState> _session = AsyncValue<AuthState>::loading();
};

// The router of the container, made once with the application's route table. It follows the session
// (`authControllerProvider`) and the language (`localeControllerProvider`): every change of either
// runs the redirect again. Defined in router_provider.cpp, beside the route table.
extern const Provider<std::shared_ptr<AppRouter>> routerProvider;

} // namespace quorvel
