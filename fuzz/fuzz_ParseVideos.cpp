// A server answer, taken as the taxonomy list and then as a page of video records.
#include "CatalogueState.h"
#include "FuzzSupport.h"
#include "GlobalVarContainer.h"

#include <QJsonArray>

namespace {
using G = GlobalVarContainer;

void checkCatalogue() {
    // The answer is parsed twice, so this limit has to hold across pages and not just within one.
    require(G::FEATURED_VIDEOS.size() <= 5);
    for (const auto& video : G::FEATURED_VIDEOS)
        require(video && video->FEATURED && G::VIDEOS.contains(video));
    for (const auto& video : G::LIKED_VIDEOS)
        require(video && G::LIKES.contains(video->ID) && G::VIDEOS.contains(video));
    for (const auto& video : G::VIDEOS) {
        require(video->SHARE_LINK().startsWith(G::PATH + "video/?id="));
        require(video->FILENAME.isNull() || video->FILENAME.startsWith(G::AWS));
        require(video->TAGS_STRING().isEmpty() || video->TAGS_STRING().endsWith(" ~ "));
        require(video->SEARCH_WORDS.toList().removeDuplicates() == 0);
        require(video->NarrowSearch("a").startsWith("Found in "));
        // The results are dropped: the two lookups only have to come back, whatever segment and
        // category the record holds.
        video->GetSegment();
        video->GetCategory();
    }
    for (const auto* list : {&G::CATEGORIES, &G::SEGMENTS, &G::TAGS})
        for (const auto& entry : *list)
            require(!entry.Title.isNull() && entry.Title.toUpper() != "NONE");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<QJsonValue> parsed = jsonAnswerOf(data, size);
    if (!parsed)
        return 0;
    const QJsonValue& answer = *parsed;
    // Set before the records are parsed, because each one is compared with LIKES at the moment it
    // is added.
    G::LIKES = {1, 2, 3};
    G::ParseTaxonomies(answer.toArray());
    G::ParseVideos(answer);
    // Parsing appends, so the second call acts as a next page: an answer with three featured
    // records offers six, and the list must stop at five.
    G::ParseVideos(answer);
    checkCatalogue();
    // The lists outlive one input; leftovers would make a failure depend on earlier inputs.
    clearCatalogue();
    return 0;
}
