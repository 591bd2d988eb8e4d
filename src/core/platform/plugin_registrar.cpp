/*
 * Passes what a plug-in publishes on to the shared registry, under the name this registrar was
 * made with.
 */
#include "core/platform/plugin_registrar.h"

#include "core/platform/platform_registry.h"

#include <QWidget>

namespace quorvel {

PluginRegistrar::PluginRegistrar(QString pluginName, Engine* engine, QWidget* view)
    : _name(std::move(pluginName))
    , _engine(engine)
    , _view(view)
{
}

QWidget* PluginRegistrar::view() const
{
    // The downcast holds because the constructor takes only a QWidget; once the view is destroyed
    // the QPointer yields null.
    return static_cast<QWidget*>(_view.data());
}

void PluginRegistrar::publish(std::shared_ptr<PlatformPlugin> plugin)
{
    PlatformRegistry::instance().add(_name, std::move(plugin));
}

void PluginRegistrar::publishUnavailable()
{
    PlatformRegistry::instance().addUnavailable(_name);
}

void RegisterUnavailablePlugin(PluginRegistrar* registrar)
{
    if (registrar)
        registrar->publishUnavailable();
}

} // namespace quorvel
