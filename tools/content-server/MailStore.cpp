/*
 * Writes contact form messages to one table, holding the database lock for each operation;
 * createTables() comes first, as store() needs the table.
 */
#include "MailStore.h"

#include "Database.h"
#include "SqlStatement.h"

bool MailStore::createTables() {
    auto lock = db_.lock();
    return db_.exec(
        "CREATE TABLE IF NOT EXISTS mails (id INTEGER PRIMARY KEY, received TEXT NOT NULL "
        "DEFAULT CURRENT_TIMESTAMP, name TEXT, phone TEXT, country TEXT, email TEXT, subject TEXT, "
        "mssg TEXT)");
}

bool MailStore::store(const Message& m) {
    auto lock = db_.lock();
    // The id and the time received are left out so that SQLite fills them in, the time in UTC. The
    // values are bound, so quotes in a message cannot alter the SQL.
    SqlStatement insert(db_, "INSERT INTO mails (name, phone, country, email, subject, mssg) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insert.bind(1, m.name).bind(2, m.phone).bind(3, m.country).bind(4, m.email).bind(5, m.subject);
    return insert.bind(6, m.mssg).run();
}
