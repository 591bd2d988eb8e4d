#include "core/offline/sqlite_transaction.h"

#include "core/offline/sqlite_database.h"

namespace quorvel {

SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : _db(db)
{
    _db.execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction()
{
    if (!_open)
        return;
    try {
        _db.execute("ROLLBACK");
    } catch (...) {
        // The failure that got us here is the one worth reporting.
    }
}

void SqliteTransaction::commit()
{
    _db.execute("COMMIT");
    _open = false;
}

} // namespace quorvel
