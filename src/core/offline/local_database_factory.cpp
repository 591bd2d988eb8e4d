#include "core/offline/local_database_factory.h"

#include "core/platform/owner_only.h"

#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace quorvel {

namespace {
std::shared_ptr<LocalDatabaseFactory>& defaultSlot()
{
    static std::shared_ptr<LocalDatabaseFactory> factory;
    return factory;
}
} // namespace

LocalDatabaseFactory* LocalDatabaseFactory::defaultFactory()
{
    return defaultSlot().get();
}

void LocalDatabaseFactory::setDefault(std::shared_ptr<LocalDatabaseFactory> factory)
{
    defaultSlot() = std::move(factory);
}

sqlite3* SqliteDatabaseFactory::open(const QString& path)
{
    // SQLite would make a new file readable by everyone (its journal files take the database file's
    // mode): an empty file made owner-only first is an empty database to it.
    if (!OwnerOnly::makeFile(path))
        throw std::runtime_error("Cannot create the local database " + path.toStdString());
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(
        file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("Cannot open the local database: " + message);
    }
    return db;
}

} // namespace quorvel
