/*
 * Declares a SqliteLibraries implementation that checks SQLite by opening a database, and the
 * function that publishes it.
 */
#pragma once

#include "core/platform/sqlite_libraries.h"

namespace quorvel {

class PluginRegistrar;

class SystemSqliteLibraries : public SqliteLibraries {
    Q_OBJECT
public:
    using SqliteLibraries::SqliteLibraries;
    void ensureLoadable() override;
};

void RegisterSqliteLibrariesPlugin(PluginRegistrar* registrar);

} // namespace quorvel
