#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Database;

// Likes (one per installation and video) and view counts (one per request), kept in the database.
// Every operation gives nothing when the database fails.
class LikeStore {
public:
    explicit LikeStore(Database& db) : db_(db) {}

    bool createTables();
    std::optional<std::vector<std::int64_t>> likedBy(const std::string& uid);
    std::optional<std::int64_t> likeCount(std::int64_t videoId);
    // Both give the video's like count afterwards; liking twice or unliking what is not liked changes
    // nothing.
    std::optional<std::int64_t> like(const std::string& uid, std::int64_t videoId);
    std::optional<std::int64_t> unlike(const std::string& uid, std::int64_t videoId);
    // Counts one view and gives the video's total.
    std::optional<std::int64_t> trackView(std::int64_t videoId);

private:
    std::optional<std::int64_t> countLikes(std::int64_t videoId);

    Database& db_;
};
