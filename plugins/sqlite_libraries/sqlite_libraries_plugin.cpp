/*
 * Proves that the SQLite library works by opening and closing an in-memory database, which leaves
 * no file behind.
 */
#include "sqlite_libraries_plugin.h"

#include "core/platform/plugin_registrar.h"

#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace quorvel {

void SystemSqliteLibraries::ensureLoadable()
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Copied before the close, since the text belongs to the handle, which SQLite can supply even
    // when opening fails.
    const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("SQLite cannot open a database: " + message);
}

void RegisterSqliteLibrariesPlugin(PluginRegistrar* registrar)
{
    if (registrar)
        registrar->publish(std::make_shared<SystemSqliteLibraries>());
}

} // namespace quorvel
