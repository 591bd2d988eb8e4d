#pragma once

#include "core/platform/platform_plugin.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace quorvel {

// The plug-ins the host registered, read by the application. A plug-in whose feature is not there
// is registered as unavailable: `get` answers null for it.
class PlatformRegistry {
public:
    static PlatformRegistry& instance();

    void add(const QString& name, std::shared_ptr<PlatformPlugin> plugin);
    void addUnavailable(const QString& name) { add(name, nullptr); }
    // A plug-in made on its first use: `load` publishes it under `name` (or nothing, which leaves it
    // unavailable). For plug-ins whose libraries the start of the program should not wait for.
    void addDeferred(const QString& name, std::function<void()> load);
    void clear();

    std::shared_ptr<PlatformPlugin> find(const QString& name) const;
    bool isRegistered(const QString& name) const;
    QStringList registrationOrder() const;

    template <class T> std::shared_ptr<T> get() const
    {
        return std::dynamic_pointer_cast<T>(find(QString::fromLatin1(T::kPluginName)));
    }

private:
    struct Entry {
        QString name;
        std::shared_ptr<PlatformPlugin> plugin;
        std::function<void()> load;
    };
    // Mutable: a deferred plug-in is loaded by the first look-up, which does not change what it answers.
    mutable std::vector<Entry> _entries;
};

} // namespace quorvel
