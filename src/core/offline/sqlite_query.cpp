/*
 * Ties a statement's run to the query's lifetime, whether the statement is borrowed or owned.
 */
#include "core/offline/sqlite_query.h"

namespace quorvel {

SqliteQuery::SqliteQuery(SqliteStatement& statement, bool* busy) : _statement(&statement), _busy(busy)
{
    *_busy = true;
}

SqliteQuery::SqliteQuery(std::unique_ptr<SqliteStatement> statement)
    : _statement(statement.get())
    , _owned(std::move(statement))
{
}

SqliteQuery::SqliteQuery(SqliteQuery&& other) noexcept
    : _statement(other._statement)
    , _owned(std::move(other._owned))
    , _busy(other._busy)
{
    // Emptying the source keeps its destructor from resetting the statement or clearing busy while
    // the new query runs.
    other._statement = nullptr;
    other._busy = nullptr;
}

SqliteQuery::~SqliteQuery()
{
    if (_statement)
        _statement->reset();
    if (_busy)
        *_busy = false;
}

} // namespace quorvel
