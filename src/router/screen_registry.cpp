/*
 * Holds the registry's non-template parts: pushing a built page onto a navigator, the warning for
 * an unregistered route and the shared instance.
 */
#include "router/screen_registry.h"

#include "core/widgets/page_navigator.h"

#include <QDebug>
#include <QWidget>

namespace quorvel {

void ScreenRegistry::_missing(const char* route)
{
    qWarning("No screen is registered for the route \"%s\"", route);
}

QWidget* ScreenRegistry::_push(const QWidget* context, const std::function<QWidget*()>& build)
{
    return _push(PageNavigator::of(context), build);
}

QWidget* ScreenRegistry::_push(PageNavigator* navigator, const std::function<QWidget*()>& build)
{
    if (!navigator)
        return nullptr;
    QWidget* page = build();
    if (page)
        navigator->push(page);
    return page;
}

ScreenRegistry& screenRegistry()
{
    // Filled once, on the first call; registerFeatureScreens must use the registry it is given,
    // since calling screenRegistry() there would re-enter this initialisation.
    static ScreenRegistry registry = [] {
        ScreenRegistry filled;
        registerFeatureScreens(filled);
        return filled;
    }();
    return registry;
}

} // namespace quorvel
