#pragma once

namespace quorvel {

class SqliteDatabase;

// A write transaction that rolls back unless `commit` is called before it ends.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit();

private:
    SqliteDatabase& _db;
    bool _open = true;
};

} // namespace quorvel
