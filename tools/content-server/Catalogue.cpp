/*
 * Keeps the catalogue in three database tables and turns it into the JSON that clients get.
 * loadOrCreate() makes the tables, fills them in one transaction when they hold no posts, and then
 * reads them back, so the first start and later ones serve the same stored data. Each row carries
 * its place in its list, which is how the order survives. The JSON methods only read the loaded
 * lists and put the base URL in front of relative paths.
 */
#include "Catalogue.h"

#include "CatalogueGenerator.h"
#include "Database.h"
#include "Markup.h"
#include "SqlStatement.h"

#include <algorithm>

namespace {

// The index into this array is also the index into the lists arrays of store() and load(), so all
// three must keep the same order. The texts are stored in the kind column; changing one would hide
// the rows already written.
const char* const termKinds[] = {"category", "segment", "tag"};

} // namespace

Catalogue::Catalogue(std::vector<Post> posts, std::vector<Term> categories, std::vector<Term> segments,
                     std::vector<Term> tags, std::vector<std::int64_t> trending)
    : posts_(std::move(posts)), categories_(std::move(categories)), segments_(std::move(segments)),
      tags_(std::move(tags)), trending_(std::move(trending)) {}

std::optional<Catalogue> Catalogue::loadOrCreate(Database& db, std::string& error) {
    // Held until the return, so that the check, the writing and the reading back are one step for
    // other users of the lock.
    auto lock = db.lock();
    if (!createTables(db)) {
        error = "cannot create the catalogue tables: " + db.lastError();
        return std::nullopt;
    }
    if (!isStored(db)) {
        // One transaction for all three tables: isStored() looks at the posts alone, so posts
        // committed without their terms would pass for a complete catalogue on the next start.
        if (!db.exec("BEGIN") || !CatalogueGenerator::generate().store(db) || !db.exec("COMMIT")) {
            // The message is taken before ROLLBACK, since that is another database call and may
            // replace the last error.
            error = "cannot store the catalogue: " + db.lastError();
            db.exec("ROLLBACK");
            return std::nullopt;
        }
    }
    auto catalogue = load(db);
    if (!catalogue) {
        error = "cannot read the catalogue: " + db.lastError();
    }
    return catalogue;
}

bool Catalogue::createTables(Database& db) {
    return db.exec(
               "CREATE TABLE IF NOT EXISTS catalogue_posts (position INTEGER PRIMARY KEY, id INTEGER, "
               "title TEXT, video_asset TEXT, thumbnail TEXT, category INTEGER, segment INTEGER, tags TEXT, "
               "date TEXT, featured INTEGER, learn_more TEXT)") &&
           db.exec(
               "CREATE TABLE IF NOT EXISTS catalogue_terms (kind TEXT, position INTEGER, id TEXT, name TEXT, "
               "image TEXT, PRIMARY KEY (kind, position))") &&
           db.exec(
               "CREATE TABLE IF NOT EXISTS catalogue_trending (position INTEGER PRIMARY KEY, id INTEGER)");
}

bool Catalogue::isStored(Database& db) {
    SqlStatement count(db, "SELECT COUNT(*) FROM catalogue_posts");
    return count.next() && count.integer(0) > 0;
}

bool Catalogue::store(Database& db) const {
    // The INSERT names no columns, so the parameter numbers must follow the column order in
    // createTables().
    SqlStatement post(db,
                      "INSERT INTO catalogue_posts VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    for (std::size_t i = 0; i < posts_.size(); ++i) {
        const Post& p = posts_[i];
        // One statement is run again for each record, so it is reset before new values are bound.
        post.reset();
        post.bind(1, static_cast<std::int64_t>(i)).bind(2, p.id).bind(3, p.title).bind(4, p.videoAsset);
        post.bind(5, p.thumbnail).bind(6, p.category).bind(7, p.segment).bind(8, p.tagsJson).bind(9, p.date);
        post.bind(10, std::int64_t{p.featured}).bind(11, p.learnMorePath);
        if (!post.run()) {
            return false;
        }
    }
    SqlStatement term(db, "INSERT INTO catalogue_terms VALUES (?1, ?2, ?3, ?4, ?5)");
    const std::vector<Term>* lists[] = {&categories_, &segments_, &tags_};
    for (int kind = 0; kind < 3; ++kind) {
        for (std::size_t i = 0; i < lists[kind]->size(); ++i) {
            const Term& t = (*lists[kind])[i];
            term.reset();
            term.bind(1, std::string(termKinds[kind])).bind(2, static_cast<std::int64_t>(i));
            term.bind(3, t.idJson).bind(4, t.name).bind(5, t.imagePath);
            if (!term.run()) {
                return false;
            }
        }
    }
    SqlStatement trend(db, "INSERT INTO catalogue_trending VALUES (?1, ?2)");
    for (std::size_t i = 0; i < trending_.size(); ++i) {
        trend.reset();
        if (!trend.bind(1, static_cast<std::int64_t>(i)).bind(2, trending_[i]).run()) {
            return false;
        }
    }
    return true;
}

std::optional<Catalogue> Catalogue::load(Database& db) {
    Catalogue catalogue;
    SqlStatement post(db,
                      "SELECT id, title, video_asset, thumbnail, category, segment, tags, date, featured, "
                      "learn_more FROM catalogue_posts ORDER BY position");
    while (post.next()) {
        // The values fill Post by position: the SELECT's column order must match the order of the
        // struct's fields.
        catalogue.posts_.push_back({post.integer(0), post.text(1), post.text(2), post.text(3),
                                    post.integer(4), post.integer(5), post.text(6), post.text(7),
                                    post.integer(8) != 0, post.text(9)});
    }
    // The loop also stops when a row cannot be read. Without this check a broken read would come
    // back as a shorter catalogue.
    if (!post.done()) {
        return std::nullopt;
    }
    std::vector<Term>* lists[] = {&catalogue.categories_, &catalogue.segments_, &catalogue.tags_};
    for (int kind = 0; kind < 3; ++kind) {
        SqlStatement term(db,
                          "SELECT id, name, image FROM catalogue_terms WHERE kind = ?1 ORDER BY position");
        term.bind(1, std::string(termKinds[kind]));
        while (term.next()) {
            lists[kind]->push_back({term.text(0), term.text(1), term.text(2)});
        }
        if (!term.done()) {
            return std::nullopt;
        }
    }
    SqlStatement trend(db, "SELECT id FROM catalogue_trending ORDER BY position");
    while (trend.next()) {
        catalogue.trending_.push_back(trend.integer(0));
    }
    if (!trend.done()) {
        return std::nullopt;
    }
    return catalogue;
}

// Searches from the front, as IDs are not indexes. The pointer goes into posts_ and holds only
// while that vector is neither changed nor destroyed; an unknown ID gives nullptr.
const Catalogue::Post* Catalogue::find(std::int64_t id) const {
    const auto it = std::find_if(posts_.begin(), posts_.end(), [id](const Post& p) { return p.id == id; });
    return it == posts_.end() ? nullptr : &*it;
}

std::string Catalogue::taxonomyJson(const std::string& baseUrl, const std::string& sizeJson) const {
    // sizeJson goes in unquoted and unescaped, so the caller decides which JSON type the first
    // element has.
    return "[" + (sizeJson.empty() ? std::to_string(size()) : sizeJson) + "," +
           termsJson(categories_, baseUrl) + "," + termsJson(segments_, baseUrl) + "," +
           termsJson(tags_, baseUrl) + "]";
}

std::string Catalogue::termsJson(const std::vector<Term>& terms, const std::string& baseUrl) {
    std::string out = "[";
    for (const Term& t : terms) {
        // More than the opening bracket means that an entry is already written, so a comma is due.
        if (out.size() > 1) {
            out += ",";
        }
        // The ID is copied as it stands, so 21 goes out as a number and a quoted 14 as a text; the
        // name is escaped.
        out += "{\"id\":" + t.idJson + ",\"name\":" + Markup::jsonString(t.name);
        if (!t.imagePath.empty()) {
            out += ",\"segment_image\":" + Markup::jsonString(baseUrl + t.imagePath);
        }
        out += "}";
    }
    return out + "]";
}

std::string Catalogue::pageJson(std::int64_t page, const std::string& baseUrl) const {
    std::string out = "[";
    // The division rounds up: 321 records make (321 + 99) / 100 = 4 pages, and page 4 runs from
    // 300 to 321. Checking the page first also keeps a huge number from overflowing the
    // multiplication below.
    if (page >= 1 && page <= (size() + pageSize - 1) / pageSize) {
        const std::int64_t first = (page - 1) * pageSize;
        const std::int64_t end = std::min(size(), first + pageSize);
        for (std::int64_t i = first; i < end; ++i) {
            out += (i > first ? "," : "") + postJson(posts_[static_cast<std::size_t>(i)], baseUrl);
        }
    }
    return out + "]";
}

std::string Catalogue::postJson(const Post& p, const std::string& baseUrl) {
    // A record without a path gets an empty link, not the bare base URL.
    const std::string link = p.learnMorePath.empty() ? std::string() : baseUrl + p.learnMorePath;
    return "{\"id\":" + std::to_string(p.id) + ",\"title\":" + Markup::jsonString(p.title) +
           ",\"date\":" + Markup::jsonString(p.date) +
           ",\"video_asset\":" + Markup::jsonString(p.videoAsset) +
           ",\"_thumbnail_id\":" + Markup::jsonString(p.thumbnail) +
           ",\"category\":" + std::to_string(p.category) + ",\"segment\":" + std::to_string(p.segment) +
           ",\"tags\":" + p.tagsJson + ",\"featured\":" + (p.featured ? "true" : "false") +
           ",\"learn_more_link\":" + Markup::jsonString(link) + "}";
}
