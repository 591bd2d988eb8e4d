/*
 * Wraps one SQLite connection and keeps a prepared statement for each SQL text. Queries borrow the
 * kept statement and mark it busy until they end.
 */
#include "core/offline/sqlite_database.h"

#include "core/offline/sqlite_exception.h"

#include <sqlite3.h>

namespace quorvel {

SqliteDatabase::SqliteDatabase(sqlite3* db) : _db(db)
{
    if (!_db)
        throw SqliteException("No database connection", SQLITE_MISUSE);
}

SqliteDatabase::~SqliteDatabase()
{
    // Statements are finalized first; close_v2 would otherwise keep the connection alive until the
    // last one went.
    _statements.clear();
    sqlite3_close_v2(_db);
}

void SqliteDatabase::execute(std::string_view sql)
{
    const std::string text(sql);
    char* message = nullptr;
    const int rc = sqlite3_exec(_db, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const std::string reason = message ? message : sqlite3_errstr(rc);
        // The message is allocated by SQLite, so it is copied into reason before being freed;
        // freeing null does nothing.
        sqlite3_free(message);
        throw SqliteException(reason, rc);
    }
}

SqliteQuery SqliteDatabase::_start(std::string_view sql)
{
    // Map entries keep their address when the map grows, so the query can hold a pointer to busy.
    CachedStatement& cached = _statements[std::string(sql)];
    if (!cached.statement)
        cached.statement = std::make_unique<SqliteStatement>(_db, sql);
    // A statement already running (a caller still reading its rows) gets a fresh twin for this run.
    if (cached.busy)
        return SqliteQuery(std::make_unique<SqliteStatement>(_db, sql));
    return SqliteQuery(*cached.statement, &cached.busy);
}

int SqliteDatabase::_changes() const
{
    return sqlite3_changes(_db);
}

qint64 SqliteDatabase::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(_db);
}

int SqliteDatabase::userVersion()
{
    return int(scalar("PRAGMA user_version"));
}

void SqliteDatabase::setUserVersion(int version)
{
    execute("PRAGMA user_version = " + std::to_string(version));
}

} // namespace quorvel
