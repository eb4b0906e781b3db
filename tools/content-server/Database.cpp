/*
 * Holds one SQLite connection from open() until close() or the destructor; exec() takes no lock
 * itself, so callers hold lock() around it.
 */
#include "Database.h"

#include <sqlite3.h>

Database::~Database() {
    close();
}

bool Database::open(const std::string& path, std::string& error) {
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // The message has to be read before close(), because lastError() asks the handle, which
        // SQLite normally supplies even when opening fails.
        error = "cannot open " + path + ": " + lastError();
        close();
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    return true;
}

void Database::close() {
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

bool Database::exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string Database::lastError() const {
    return db_ ? sqlite3_errmsg(db_) : "no database";
}
