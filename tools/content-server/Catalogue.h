#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Database;

// The video records, taxonomies and trending list that the server hands out. Made by
// CatalogueGenerator on the first start of a data folder and kept in its database from then on.
class Catalogue {
public:
    struct Post {
        std::int64_t id = 0;
        std::string title;
        std::string videoAsset;
        std::string thumbnail; // below wp-content/uploads/
        std::int64_t category = 0;
        std::int64_t segment = 0;
        std::string tagsJson; // the value of "tags" as sent
        std::string date;
        bool featured = false;
        std::string learnMorePath; // below the base URL; empty for none
    };
    struct Term {
        std::string idJson; // the value of "id" as sent: a number or a text
        std::string name;
        std::string imagePath; // segments only, below the base URL
    };

    static constexpr std::int64_t pageSize = 100;

    Catalogue() = default;
    Catalogue(std::vector<Post> posts, std::vector<Term> categories, std::vector<Term> segments,
              std::vector<Term> tags, std::vector<std::int64_t> trending);

    // The catalogue stored in db; a new one is generated and stored first when db holds none.
    static std::optional<Catalogue> loadOrCreate(Database& db, std::string& error);

    std::int64_t size() const { return static_cast<std::int64_t>(posts_.size()); }
    const std::vector<Post>& posts() const { return posts_; }
    const std::vector<std::int64_t>& trending() const { return trending_; }
    const Post* find(std::int64_t id) const;

    // [size, categories, segments, tags]; picture addresses are absolute, on baseUrl. sizeJson, when not
    // empty, is sent in place of the size.
    std::string taxonomyJson(const std::string& baseUrl, const std::string& sizeJson = {}) const;
    // The records of one page (counted from 1); an empty list past the last page.
    std::string pageJson(std::int64_t page, const std::string& baseUrl) const;

private:
    static bool createTables(Database& db);
    static bool isStored(Database& db);
    static std::optional<Catalogue> load(Database& db);
    bool store(Database& db) const;
    static std::string termsJson(const std::vector<Term>& terms, const std::string& baseUrl);
    static std::string postJson(const Post& post, const std::string& baseUrl);

    std::vector<Post> posts_;
    std::vector<Term> categories_;
    std::vector<Term> segments_;
    std::vector<Term> tags_;
    std::vector<std::int64_t> trending_;
};
