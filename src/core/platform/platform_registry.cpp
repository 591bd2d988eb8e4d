#include "core/platform/platform_registry.h"

namespace quorvel {

PlatformPlugin::~PlatformPlugin() = default;

PlatformRegistry& PlatformRegistry::instance()
{
    static PlatformRegistry registry;
    return registry;
}

void PlatformRegistry::add(const QString& name, std::shared_ptr<PlatformPlugin> plugin)
{
    for (Entry& e : _entries) {
        if (e.name == name) {
            e.plugin = std::move(plugin);
            return;
        }
    }
    _entries.push_back({name, std::move(plugin)});
}

void PlatformRegistry::clear()
{
    _entries.clear();
}

std::shared_ptr<PlatformPlugin> PlatformRegistry::find(const QString& name) const
{
    for (const Entry& e : _entries) {
        if (e.name == name)
            return e.plugin;
    }
    return nullptr;
}

bool PlatformRegistry::isRegistered(const QString& name) const
{
    for (const Entry& e : _entries) {
        if (e.name == name)
            return true;
    }
    return false;
}

QStringList PlatformRegistry::registrationOrder() const
{
    QStringList names;
    for (const Entry& e : _entries)
        names << e.name;
    return names;
}

} // namespace quorvel
