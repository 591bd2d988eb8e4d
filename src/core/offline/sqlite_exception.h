#pragma once

#include <stdexcept>
#include <string>

struct sqlite3;

namespace quorvel {

// A failure reported by SQLite: the message and the (extended) result code.
class SqliteException : public std::runtime_error {
public:
    SqliteException(const std::string& message, int code) : std::runtime_error(message), _code(code) {}

    static SqliteException fromDatabase(sqlite3* db, int code);

    int code() const { return _code; }

private:
    int _code;
};

} // namespace quorvel
