/*
 * Builds the sample catalogue by arithmetic on the record index, without random numbers or a
 * clock, so equal input gives equal output. posts() takes each field from a fixed table or a small
 * formula with its own period, which mixes the combinations. trending() then picks IDs out of the
 * finished posts, and generate() joins both with the fixed taxonomies. The IDs in the record
 * tables and in the taxonomy lists have to agree, as no code compares them.
 */
#include "CatalogueGenerator.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace {

const std::array<const char*, 5> videos = {"clip1.mp4", "clip2.mp4", "clip3.mp4", "clip4.mp4", "clip5.mp4"};

const std::array<const char*, 16> thumbnails = {
    "2024/05/thumb-wide-01.jpg",  "2024/05/thumb-wide-02.jpg",  "2024/05/thumb-wide-03.jpg",
    "2024/05/thumb-wide-04.jpg",  "2024/05/thumb-wide-05.jpg",  "2024/05/thumb-wide-06.jpg",
    "2024/05/thumb-small-01.jpg", "2024/05/thumb-small-02.jpg", "2024/05/thumb-small-03.jpg",
    "2024/05/thumb-small-04.jpg", "2024/06/thumb-tall-01.jpg",  "2024/06/thumb-tall-02.jpg",
    "2024/06/thumb-clear-01.png", "2024/06/thumb-clear-02.png", "2024/06/thumb-hd-01.jpg",
    "2024/06/thumb-hd-02.jpg"};

// Records go to these categories and segments in turn; 5 and 33 are the entries named "none".
const std::array<std::int64_t, 7> recordCategories = {107, 2, 37, 12, 44, 1, 5};
// With 7 categories and 8 segments, which share no factor, a pair of the two comes back only after
// 56 records.
const std::array<std::int64_t, 8> recordSegments = {3, 8, 14, 21, 29, 774, 33, 40};

// The tag entries run from 201 to 212, so 299 below stays outside them as long as tagCount is
// under 99.
const std::int64_t tagIdBase = 201;
const int tagCount = 12;
const std::int64_t tagWithoutEntry = 299;

const std::array<const char*, 10> titleOpenings = {
    "Morning over the", "Night at the", "A Walk through the", "Secrets of the", "Voices from the",
    "Light on the",     "Inside the",   "Return to the",      "Colours of the", "Sounds of the"};
const std::array<const char*, 12> titlePlaces = {"Harbour",   "Desert", "Old Town", "Glacier",
                                                 "Market",    "Canyon", "Rooftops", "Forest",
                                                 "Coastline", "Valley", "Island",   "Bridge"};

// IDs go up in steps of 3: 1001, 1004 and so on to 1961 for index 320. The gaps mean that an ID
// cannot serve as an index.
std::int64_t recordId(int index) {
    return 1001 + 3 * index;
}

} // namespace

Catalogue CatalogueGenerator::generate() {
    auto records = posts();
    // Must come before the move in the next line, because trending() reads the IDs from records.
    auto trend = trending(records);
    return Catalogue(std::move(records), categories(), segments(), tags(), std::move(trend));
}

std::vector<Catalogue::Term> CatalogueGenerator::categories() {
    // Without "Uncategorized" (and "NONE", which the app drops) 107, 2 and 37 come first.
    return {{"1", "Uncategorized", ""},
            {"107", "Documentaries", ""},
            {"2", "Music", ""},
            {"37", "Sports", ""},
            {"5", "NONE", ""},
            {"12", "Travel", ""},
            {"44", "Food &amp; Drink", ""}};
}

// The third ID is a JSON text, quotes included, while records of that segment carry the number 14,
// so a client meets both forms.
std::vector<Catalogue::Term> CatalogueGenerator::segments() {
    const std::string folder = "wp-content/uploads/2024/04/";
    return {{"3", "Nature", folder + "segment-01.jpg"},
            {"8", "City Life", folder + "segment-02.jpg"},
            {"\"14\"", "Science", folder + "segment-03.jpg"},
            {"21", "History", folder + "segment-04.jpg"},
            {"29", "Technology", folder + "segment-05.jpg"},
            {"774", "Editor's Picks", folder + "segment-06.jpg"},
            {"33", "none", folder + "segment-07.jpg"},
            {"40", "Culture", folder + "segment-08.png"}};
}

std::vector<Catalogue::Term> CatalogueGenerator::tags() {
    // The array's length is tagCount: more names than that do not compile, while fewer would leave
    // null pointers at the end.
    const std::array<const char*, tagCount> names = {
        "interview", "behind the scenes", "4K",         "short",        "live", "tutorial", "archive",
        "drone",     "slow motion",       "time-lapse", "award winner", "café"};
    std::vector<Catalogue::Term> terms;
    for (int i = 0; i < tagCount; ++i) {
        terms.push_back({std::to_string(tagIdBase + i), names[static_cast<std::size_t>(i)], ""});
    }
    return terms;
}

std::vector<Catalogue::Post> CatalogueGenerator::posts() {
    std::vector<Catalogue::Post> records;
    for (int i = 0; i < recordCount; ++i) {
        Catalogue::Post p;
        p.id = recordId(i);
        p.title = title(i);
        p.videoAsset = videos[static_cast<std::size_t>(i) % videos.size()];
        // Steps of 7 over 16 pictures give neighbouring records different ones, and i / 5 shifts
        // the pattern by one every five records. Record 5 gets (35 + 1) % 16 = 4.
        p.thumbnail = thumbnails[static_cast<std::size_t>(i * 7 + i / 5) % thumbnails.size()];
        p.category = recordCategories[static_cast<std::size_t>(i) % recordCategories.size()];
        p.segment = recordSegments[static_cast<std::size_t>(i) % recordSegments.size()];
        p.tagsJson = tagsJson(i);
        p.date = date(i);
        p.featured = i % 29 == 0;
        // Every third record has a page of its own; record 0 gets learn-more/1001, a path that the
        // server looks up by this ID.
        p.learnMorePath = i % 3 == 0 ? "learn-more/" + std::to_string(p.id) : "";
        records.push_back(std::move(p));
    }
    return records;
}

std::vector<std::int64_t> CatalogueGenerator::trending(const std::vector<Catalogue::Post>& posts) {
    std::vector<std::int64_t> ids;
    // These are indexes into posts, not IDs, and each must stay below recordCount; the highest is
    // 300 of 321.
    for (const int index : {4, 17, 33, 2, 58, 120, 205, 9, 77, 300, 150}) {
        ids.push_back(posts[static_cast<std::size_t>(index)].id);
    }
    // The unknown ID becomes the fourth entry, so the list starts 1013, 1052, 1100, 999999, 1007.
    // The list needs at least three entries before this.
    ids.insert(ids.begin() + 3, unknownVideoId);
    return ids;
}

// The fixed titles cover accents, an apostrophe, HTML entities and great length. The text is HTML,
// so a literal ampersand has to be written as an entity.
std::string CatalogueGenerator::title(int index) {
    switch (index) {
    case 0:
        return "Director's Cut: The Long Road North";
    case 1:
        return "Rock &amp; Roll Nights";
    case 2:
        return "Café Society in São Paulo";
    case 5:
        return "L'Été Indien &amp; Other Stories";
    case 8:
        return "An Unusually Long Title About the Quiet Mountain Villages That Nobody Visits in Winter";
    default:
        break;
    }
    // The opening changes with each record and the place with every tenth, which gives 120 titles
    // before they repeat; the part number then tells them apart. Index 123 becomes "Secrets of the
    // Harbour, Part 2".
    std::string text = std::string(titleOpenings[static_cast<std::size_t>(index) % titleOpenings.size()]) +
                       " " + titlePlaces[static_cast<std::size_t>(index / 10) % titlePlaces.size()];
    const int part = index / 120 + 1;
    return part > 1 ? text + ", Part " + std::to_string(part) : text;
}

std::string CatalogueGenerator::tagsJson(int index) {
    const int count = (index * 7 + 3) % 4;
    // Index 3 gives count 24 % 4 = 0 and the value false; index 7 also has count 0 but gives an
    // empty list.
    if (count == 0 && index % 20 == 3) {
        return "false"; // a record without tags may carry false instead of a list
    }
    std::string out = "[";
    for (int k = 0; k < count; ++k) {
        // With at most three tags in steps of 3 over 12, no tag comes twice. Index 4 gives 209,
        // 212 and 203.
        out += (k ? "," : "") + std::to_string(tagIdBase + (index * 5 + k * 3) % tagCount);
    }
    // Added even when count is 0: index 87 gives a list with 299 alone.
    if (index % 25 == 12) {
        out += (count ? "," : "") + std::to_string(tagWithoutEntry);
    }
    return out + "]";
}

std::string CatalogueGenerator::date(int index) {
    using namespace std::chrono;
    const sys_seconds newest = sys_days{year{2024} / June / 30} + hours{18};
    // Each record is 7 hours older than the one before, so the list runs from new to old. Index 3
    // is 21 hours back, at 2024-06-29 21:00:00.
    const sys_seconds time = newest - hours{7 * index};
    // Rounding down to the day leaves the time of day as a remainder that is not negative.
    const sys_days day = floor<days>(time);
    const year_month_day ymd{day};
    const hh_mm_ss clock{time - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}
