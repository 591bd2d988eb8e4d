/*
 * Prepares, binds, steps and reads one SQLite statement, turning failed result codes into
 * SqliteException. The usual cycle is bind, step until false, then reset before the next run.
 */
#include "core/offline/sqlite_statement.h"

#include "core/offline/sqlite_exception.h"

#include <sqlite3.h>

namespace quorvel {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : _db(db)
{
    // PERSISTENT tells SQLite the statement will be kept and reused.
    const int rc =
        sqlite3_prepare_v3(db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &_stmt, nullptr);
    if (rc != SQLITE_OK)
        throw SqliteException::fromDatabase(db, rc);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(_stmt);
}

void SqliteStatement::bind(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // TRANSIENT makes SQLite copy the bytes, since utf8 is gone when this method returns. An empty
    // string is stored as empty text; only nullopt stores NULL.
    const int rc = sqlite3_bind_text(_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        throw SqliteException::fromDatabase(_db, rc);
}

void SqliteStatement::bind(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(_stmt, index, value);
    if (rc != SQLITE_OK)
        throw SqliteException::fromDatabase(_db, rc);
}

void SqliteStatement::bind(int index, std::nullopt_t)
{
    const int rc = sqlite3_bind_null(_stmt, index);
    if (rc != SQLITE_OK)
        throw SqliteException::fromDatabase(_db, rc);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement's own failure code; reset it so the connection is not left mid-statement.
    const SqliteException error = SqliteException::fromDatabase(_db, rc);
    // The error is captured before this call, while the connection still reports the failed step.
    sqlite3_reset(_stmt);
    throw error;
}

void SqliteStatement::reset()
{
    sqlite3_reset(_stmt);
    // sqlite3_reset keeps bound values, so they are cleared separately and cannot leak into the
    // next run.
    sqlite3_clear_bindings(_stmt);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(_stmt, column) == SQLITE_NULL;
}

QString SqliteStatement::text(int column) const
{
    // The text is fetched before its length, so the byte count refers to the UTF-8 form. NULL
    // gives a null pointer and length 0, hence an empty string.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(_stmt, column));
}

std::optional<QString> SqliteStatement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(_stmt, column);
}

} // namespace quorvel
