#pragma once

#include <mutex>
#include <string>

struct sqlite3;

// The server's SQLite file. Request threads share the one connection; each store holds lock() for the
// whole of an operation, so statements and transactions of two requests never interleave.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool open(const std::string& path, std::string& error);
    void close();
    bool exec(const char* sql);
    std::string lastError() const;
    sqlite3* handle() const { return db_; }
    std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }

private:
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};
