/*
 * Keeps likes and view totals in two tables, which createTables() has to make before the other
 * operations can work. A public operation takes the database lock first and holds it to its end,
 * so a change and the count that follows it belong together. A database failure comes back as an
 * empty optional, distinct from a count of zero.
 */
#include "LikeStore.h"

#include "Database.h"
#include "SqlStatement.h"

bool LikeStore::createTables() {
    auto lock = db_.lock();
    return db_.exec("CREATE TABLE IF NOT EXISTS likes (uid TEXT NOT NULL, video_id INTEGER NOT NULL, "
                    "PRIMARY KEY (uid, video_id))") &&
           db_.exec(
               "CREATE TABLE IF NOT EXISTS views (video_id INTEGER PRIMARY KEY, count INTEGER NOT NULL)");
}

std::optional<std::vector<std::int64_t>> LikeStore::likedBy(const std::string& uid) {
    auto lock = db_.lock();
    // Rows come in the order they were inserted, so a video unliked and liked again moves to the
    // end of the list.
    SqlStatement query(db_, "SELECT video_id FROM likes WHERE uid = ?1 ORDER BY rowid");
    query.bind(1, uid);
    std::vector<std::int64_t> ids;
    while (query.next()) {
        ids.push_back(query.integer(0));
    }
    // next() returning false ends the loop after the last row and after an error alike; done()
    // tells the two apart, so a partial list is not returned.
    if (!query.done()) {
        return std::nullopt;
    }
    return ids;
}

std::optional<std::int64_t> LikeStore::likeCount(std::int64_t videoId) {
    auto lock = db_.lock();
    return countLikes(videoId);
}

std::optional<std::int64_t> LikeStore::like(const std::string& uid, std::int64_t videoId) {
    auto lock = db_.lock();
    // The primary key on uid and video_id makes a second like a duplicate, which is ignored
    // without an error, leaving the count as it was.
    SqlStatement insert(db_, "INSERT OR IGNORE INTO likes (uid, video_id) VALUES (?1, ?2)");
    if (!insert.bind(1, uid).bind(2, videoId).run()) {
        return std::nullopt;
    }
    return countLikes(videoId);
}

std::optional<std::int64_t> LikeStore::unlike(const std::string& uid, std::int64_t videoId) {
    auto lock = db_.lock();
    SqlStatement remove(db_, "DELETE FROM likes WHERE uid = ?1 AND video_id = ?2");
    if (!remove.bind(1, uid).bind(2, videoId).run()) {
        return std::nullopt;
    }
    return countLikes(videoId);
}

std::optional<std::int64_t> LikeStore::trackView(std::int64_t videoId) {
    auto lock = db_.lock();
    // One statement both counts and reads: the first view inserts 1, the next turns it into 2, and
    // RETURNING gives the new total.
    SqlStatement count(db_, "INSERT INTO views (video_id, count) VALUES (?1, 1) "
                            "ON CONFLICT (video_id) DO UPDATE SET count = count + 1 RETURNING count");
    count.bind(1, videoId);
    if (!count.next()) {
        return std::nullopt;
    }
    const std::int64_t total = count.integer(0);
    // The statement is run to its end after its row is read, and the total is given only if that
    // succeeds too.
    if (!count.run()) {
        return std::nullopt;
    }
    return total;
}

// Takes no lock, because its callers already hold the database's mutex, which is not recursive;
// locking here again would block.
std::optional<std::int64_t> LikeStore::countLikes(std::int64_t videoId) {
    SqlStatement count(db_, "SELECT COUNT(*) FROM likes WHERE video_id = ?1");
    count.bind(1, videoId);
    if (!count.next()) {
        return std::nullopt;
    }
    return count.integer(0);
}
