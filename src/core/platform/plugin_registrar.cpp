#include "core/platform/plugin_registrar.h"

#include "core/platform/engine.h"
#include "core/platform/engine_view.h"
#include "core/platform/platform_registry.h"

namespace quorvel {

PluginRegistrar::PluginRegistrar(QString pluginName, Engine* engine)
    : _name(std::move(pluginName))
    , _engine(engine)
{
}

QWidget* PluginRegistrar::view() const
{
    return _engine ? _engine->view() : nullptr;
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
