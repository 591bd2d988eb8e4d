#pragma once

#include <QString>
#include <memory>

struct sqlite3;

namespace quorvel {

// How the offline store opens its database files. Start-up sets the SQLite-based factory as the
// process-wide default once the SQLite library is known to load; until then there is none.
class LocalDatabaseFactory {
public:
    virtual ~LocalDatabaseFactory() = default;
    // Opens (creating when needed) the database at `path`; throws when it cannot.
    virtual sqlite3* open(const QString& path) = 0;

    static LocalDatabaseFactory* defaultFactory();
    static void setDefault(std::shared_ptr<LocalDatabaseFactory> factory);
};

class SqliteDatabaseFactory : public LocalDatabaseFactory {
public:
    sqlite3* open(const QString& path) override;
};

} // namespace quorvel
