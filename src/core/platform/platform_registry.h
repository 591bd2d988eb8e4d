#pragma once

#include "core/platform/platform_plugin.h"

#include <QString>
#include <QStringList>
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
    };
    std::vector<Entry> _entries;
};

} // namespace quorvel
