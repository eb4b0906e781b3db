/*
 * Wraps the life of a prepared SQLite statement, from preparing through binding and stepping to
 * finalizing. If preparing fails, stmt_ stays null: bind() and reset() then do nothing, and next()
 * and run() return false.
 */
#include "SqlStatement.h"

#include "Database.h"

#include <sqlite3.h>

SqlStatement::SqlStatement(Database& db, const char* sql) {
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqlStatement::~SqlStatement() {
    sqlite3_finalize(stmt_);
}

SqlStatement& SqlStatement::bind(int index, std::int64_t value) {
    if (stmt_) {
        sqlite3_bind_int64(stmt_, index, value);
    }
    return *this;
}

SqlStatement& SqlStatement::bind(int index, const std::string& value) {
    if (stmt_) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so value may be gone before the statement
        // runs.
        sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    return *this;
}

bool SqlStatement::next() {
    if (!stmt_) {
        return false;
    }
    const int result = sqlite3_step(stmt_);
    // next() returns false both at the end and on an error; done_ tells them apart.
    done_ = result == SQLITE_DONE;
    return result == SQLITE_ROW;
}

bool SqlStatement::run() {
    while (next()) {
    }
    return done_;
}

void SqlStatement::reset() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        // sqlite3_reset keeps old bindings, which would otherwise carry over into the next run.
        sqlite3_clear_bindings(stmt_);
    }
    done_ = false;
}

std::int64_t SqlStatement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string SqlStatement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // An SQL NULL gives a null pointer and becomes an empty string.
    return data ? std::string(data, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}
