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
            e.load = nullptr;
            return;
        }
    }
    _entries.push_back({name, std::move(plugin), nullptr});
}

void PlatformRegistry::addDeferred(const QString& name, std::function<void()> load)
{
    add(name, nullptr);
    for (Entry& e : _entries) {
        if (e.name == name)
            e.load = std::move(load);
    }
}

void PlatformRegistry::clear()
{
    _entries.clear();
}

std::shared_ptr<PlatformPlugin> PlatformRegistry::find(const QString& name) const
{
    for (Entry& e : _entries) {
        if (e.name != name)
            continue;
        if (!e.load)
            return e.plugin;
        // Loaded once: what it publishes replaces the entry (the entries may move meanwhile).
        const std::function<void()> load = std::move(e.load);
        e.load = nullptr;
        load();
        return find(name);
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
