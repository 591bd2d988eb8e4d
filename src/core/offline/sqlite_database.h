#pragma once

#include "core/offline/sqlite_query.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;

namespace quorvel {

// An open SQLite connection, owned and closed on destruction. Statements with values go through
// `run` and `query`, which prepare each SQL text once and keep it; values are always bound.
class SqliteDatabase {
public:
    // Takes ownership of the connection.
    explicit SqliteDatabase(sqlite3* db);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs fixed SQL without values (schema, pragmas, transactions). Throws SqliteException.
    void execute(std::string_view sql);

    // Runs a statement to its end with the values bound in order; returns the rows it changed.
    template <typename... Values> int run(std::string_view sql, const Values&... values)
    {
        SqliteQuery q = query(sql, values...);
        while (q.next()) {
        }
        return _changes();
    }

    // Starts a statement with the values bound in order; read its rows through the query.
    template <typename... Values> SqliteQuery query(std::string_view sql, const Values&... values)
    {
        SqliteQuery q = _start(sql);
        int index = 0;
        (q.statement().bind(++index, values), ...);
        return q;
    }

    // The first column of the first row as an integer (0 when there is no row).
    template <typename... Values> qint64 scalar(std::string_view sql, const Values&... values)
    {
        SqliteQuery q = query(sql, values...);
        return q.next() ? q.integer(0) : 0;
    }

    qint64 lastInsertRowId() const;
    int userVersion();
    void setUserVersion(int version);

    sqlite3* handle() const { return _db; }

private:
    struct CachedStatement {
        std::unique_ptr<SqliteStatement> statement;
        bool busy = false;
    };

    SqliteQuery _start(std::string_view sql);
    int _changes() const;

    sqlite3* _db;
    std::unordered_map<std::string, CachedStatement> _statements;
};

} // namespace quorvel
