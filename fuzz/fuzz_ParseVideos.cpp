// A server answer, taken as the taxonomy list and then as a page of video records.
#include "CatalogueState.h"
#include "GlobalVarContainer.h"
#include "utilities/JsonParser.h"

#include <QJsonArray>
#include <cstdint>
#include <cstdlib>

namespace {
using G = GlobalVarContainer;

void require(bool condition) {
    if (!condition)
        std::abort();
}

void checkCatalogue() {
    require(G::FEATURED_VIDEOS.size() <= 5);
    for (const auto& video : G::FEATURED_VIDEOS)
        require(video && video->FEATURED && G::VIDEOS.contains(video));
    for (const auto& video : G::LIKED_VIDEOS)
        require(video && G::LIKES.contains(video->ID) && G::VIDEOS.contains(video));
    for (const auto& video : G::VIDEOS) {
        require(video->SHARE_LINK.startsWith(G::PATH + "video/?id="));
        require(video->FILENAME.isNull() || video->FILENAME.startsWith(G::AWS));
        require(video->TAGS_STRING.isEmpty() || video->TAGS_STRING.endsWith(" ~ "));
        require(video->SEARCH_WORDS.removeDuplicates() == 0);
        require(video->NarrowSearch("a").startsWith("Found in "));
        video->GetSegment();
        video->GetCategory();
    }
    for (const auto* list : {&G::CATEGORIES, &G::SEGMENTS, &G::TAGS})
        for (const auto& entry : *list)
            require(!entry.Title.isNull() && entry.Title.toUpper() != "NONE");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QJsonValue answer;
    QString error;
    if (!JsonParser::parse(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)), answer,
                           error))
        return 0;
    G::LIKES = {1, 2, 3};
    G::ParseTaxonomies(answer.toArray());
    G::ParseVideos(answer);
    G::ParseVideos(answer);
    checkCatalogue();
    clearCatalogue();
    return 0;
}
