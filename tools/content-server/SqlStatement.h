#pragma once

#include <cstdint>
#include <string>

struct sqlite3_stmt;
class Database;

// One prepared statement; values are always bound, never spliced into the SQL text.
class SqlStatement {
public:
    SqlStatement(Database& db, const char* sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool isValid() const { return stmt_ != nullptr; }
    SqlStatement& bind(int index, std::int64_t value);
    SqlStatement& bind(int index, const std::string& value);
    // True while a row is available; done() tells whether the statement ran to its end.
    bool next();
    bool done() const { return done_; }
    // Runs a statement that returns no rows; true on success.
    bool run();
    void reset();
    std::int64_t integer(int column) const;
    std::string text(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool done_ = false;
};
