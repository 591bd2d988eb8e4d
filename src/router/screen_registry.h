#pragma once

#include <QCoroTask>
#include <QString>
#include <any>
#include <functional>
#include <typeindex>
#include <unordered_map>

class QWidget;

namespace quorvel {

class PageNavigator;
class ProviderScope;

// The screens and sheets that features open in one another, by route: a route is a small struct of the
// arguments the screen takes, with its name in `kRoute`, declared where both sides may include it (the
// feature's own logic headers, or a lower feature's that asks for the screen). The feature that owns the
// screen registers a factory for it from its registration file; the others open it with `push` or `open`
// and never include the screen.
//
//     struct NotificationsRoute { static constexpr const char* kRoute = "notifications"; };
//     registry.addScreen<NotificationsRoute>([](ProviderScope& scope, const NotificationsRoute&) {
//         return new NotificationsScreen(scope);
//     });
//     screenRegistry().push(this, _scope, NotificationsRoute{});
class ScreenRegistry {
public:
    template <class Route> using Build = std::function<QWidget*(ProviderScope& scope, const Route& route)>;
    template <class Route>
    using Open = std::function<void(QWidget* context, ProviderScope& scope, const Route& route)>;

    // The factory of the page for `Route`; a second registration replaces the first.
    template <class Route> void addScreen(Build<Route> build)
    {
        _builds[std::type_index(typeid(Route))] = std::move(build);
    }
    // A sheet that answers: it completes with the answer (`Route::Result`) once it has closed.
    template <class Route>
    using Ask = std::function<QCoro::Task<typename Route::Result>(QWidget* context, ProviderScope& scope,
                                                                  const Route& route)>;
    template <class Route> void addQuestion(Ask<Route> ask)
    {
        _asks[std::type_index(typeid(Route))] = std::move(ask);
    }
    // The factory of a page for `Route` that needs no provider scope (help, a PDF on its own); it opens
    // with or without a scope.
    template <class Route> void addPage(std::function<QWidget*(const Route& route)> build)
    {
        _pages[std::type_index(typeid(Route))] = std::move(build);
    }
    // How a sheet (a dialog or bottom sheet over `context`) for `Route` opens.
    template <class Route> void addSheet(Open<Route> open)
    {
        _opens[std::type_index(typeid(Route))] = std::move(open);
    }

    // A new page for `route`, owned by the caller; null (with a warning) when no feature registered it.
    template <class Route> QWidget* build(ProviderScope& scope, const Route& route) const
    {
        const auto found = _builds.find(std::type_index(typeid(Route)));
        if (found == _builds.end())
            return build(route);
        return std::any_cast<const Build<Route>&>(found->second)(scope, route);
    }
    template <class Route> QWidget* build(const Route& route) const
    {
        const auto found = _pages.find(std::type_index(typeid(Route)));
        if (found == _pages.end()) {
            _missing(Route::kRoute);
            return nullptr;
        }
        return std::any_cast<const std::function<QWidget*(const Route&)>&>(found->second)(route);
    }
    // Builds the page for `route` and shows it on the navigator that holds `context`. Returns the page,
    // or null when there is no navigator or no such route (then nothing is built).
    template <class Route>
    QWidget* push(const QWidget* context, ProviderScope& scope, const Route& route) const
    {
        return _push(context, [&] { return build(scope, route); });
    }
    template <class Route> QWidget* push(const QWidget* context, const Route& route) const
    {
        return _push(context, [&] { return build(route); });
    }
    // The same on `navigator` (e.g. the root navigator, over the home shell).
    template <class Route>
    QWidget* pushOn(PageNavigator* navigator, ProviderScope& scope, const Route& route) const
    {
        return _push(navigator, [&] { return build(scope, route); });
    }
    template <class Route> QWidget* pushOn(PageNavigator* navigator, const Route& route) const
    {
        return _push(navigator, [&] { return build(route); });
    }
    // Opens the sheet for `route` over `context`.
    template <class Route> void open(QWidget* context, ProviderScope& scope, const Route& route) const
    {
        const auto found = _opens.find(std::type_index(typeid(Route)));
        if (found == _opens.end())
            return _missing(Route::kRoute);
        std::any_cast<const Open<Route>&>(found->second)(context, scope, route);
    }

    // Opens the answering sheet for `route` over `context` and gives its answer; with no such route, an
    // empty answer (`Result{}`).
    template <class Route>
    QCoro::Task<typename Route::Result> ask(QWidget* context, ProviderScope& scope, const Route& route) const
    {
        const auto found = _asks.find(std::type_index(typeid(Route)));
        if (found == _asks.end()) {
            _missing(Route::kRoute);
            return []() -> QCoro::Task<typename Route::Result> { co_return typename Route::Result{}; }();
        }
        return std::any_cast<const Ask<Route>&>(found->second)(context, scope, route);
    }

    bool hasScreen(const std::type_index& route) const
    {
        return _builds.contains(route) || _pages.contains(route);
    }
    bool hasSheet(const std::type_index& route) const
    {
        return _opens.contains(route) || _asks.contains(route);
    }

private:
    static void _missing(const char* route);
    static QWidget* _push(const QWidget* context, const std::function<QWidget*()>& build);
    static QWidget* _push(PageNavigator* navigator, const std::function<QWidget*()>& build);

    std::unordered_map<std::type_index, std::any> _builds;
    std::unordered_map<std::type_index, std::any> _pages;
    std::unordered_map<std::type_index, std::any> _opens;
    std::unordered_map<std::type_index, std::any> _asks;
};

// The application's registry, filled on first use by every feature's registration
// (registerFeatureScreens, in the application).
ScreenRegistry& screenRegistry();

// Registers the screens and sheets of every feature; defined by the application.
void registerFeatureScreens(ScreenRegistry& registry);

} // namespace quorvel
