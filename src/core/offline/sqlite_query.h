#pragma once

#include "core/offline/sqlite_statement.h"

#include <memory>

namespace quorvel {

// One run of a prepared statement: step through its rows with `next` and read the columns. The
// statement is reset when the run ends, so a read never keeps the database snapshot open longer than
// the run. Runs are synchronous: never hold one across a co_await.
class SqliteQuery {
public:
    // Borrows a cached statement; `busy` is cleared when the run ends.
    SqliteQuery(SqliteStatement& statement, bool* busy);
    // Owns a statement prepared for this run only.
    explicit SqliteQuery(std::unique_ptr<SqliteStatement> statement);
    ~SqliteQuery();
    SqliteQuery(SqliteQuery&& other) noexcept;
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;
    SqliteQuery& operator=(SqliteQuery&&) = delete;

    bool next() { return _statement->step(); }

    bool isNull(int column) const { return _statement->isNull(column); }
    QString text(int column) const { return _statement->text(column); }
    std::optional<QString> optionalText(int column) const { return _statement->optionalText(column); }
    qint64 integer(int column) const { return _statement->integer(column); }

    SqliteStatement& statement() { return *_statement; }

private:
    SqliteStatement* _statement;
    std::unique_ptr<SqliteStatement> _owned;
    bool* _busy = nullptr;
};

} // namespace quorvel
