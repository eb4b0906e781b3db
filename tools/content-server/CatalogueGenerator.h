#pragma once

#include "Catalogue.h"

// Makes the sample catalogue: the same records, taxonomies and trending list on every call.
// The picture and video names are those that Media.cmake makes.
class CatalogueGenerator {
public:
    static constexpr int recordCount = 321;
    // A trending entry that names no record.
    static constexpr std::int64_t unknownVideoId = 999999;

    static Catalogue generate();

private:
    static std::vector<Catalogue::Term> categories();
    static std::vector<Catalogue::Term> segments();
    static std::vector<Catalogue::Term> tags();
    static std::vector<Catalogue::Post> posts();
    static std::vector<std::int64_t> trending(const std::vector<Catalogue::Post>& posts);
    static std::string title(int index);
    static std::string tagsJson(int index);
    static std::string date(int index);
};
