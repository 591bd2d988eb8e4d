/*
 * Builds an exception from the connection's latest error, or from the plain code without a
 * connection.
 */
#include "core/offline/sqlite_exception.h"

#include <sqlite3.h>

namespace quorvel {

SqliteException SqliteException::fromDatabase(sqlite3* db, int code)
{
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return SqliteException(message, db ? sqlite3_extended_errcode(db) : code);
}

} // namespace quorvel
