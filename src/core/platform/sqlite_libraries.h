#pragma once

#include "core/platform/platform_plugin.h"

namespace quorvel {

// Makes sure the SQLite library the offline store uses can be loaded.
class SqliteLibraries : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "sqlite_libraries";
    using PlatformPlugin::PlatformPlugin;

    // Opens an in-memory database and closes it again; throws when the library cannot be used.
    virtual void ensureLoadable() = 0;
};

} // namespace quorvel
