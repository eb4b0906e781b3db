// The server's taxonomy list: the number of posts, then the category, segment and tag lists.
#include "CatalogueState.h"
#include "FuzzSupport.h"
#include "GlobalVarContainer.h"
#include "utilities/TaxonomyId.h"

#include <QJsonArray>

namespace {
using G = GlobalVarContainer;

// Numbers, texts and flags identify an entry; null, lists and objects identify none.
bool identifies(const QJsonValue& id) {
    return id.isDouble() || id.isString() || id.isBool();
}

void checkEntries(const QList<TaxonomyEntry>& list, bool withImages) {
    for (const auto& entry : list) {
        require(!entry.Title.isNull() && entry.Title.toUpper() != "NONE");
        require(withImages || entry.Image.isNull());
        require(entry.hasId(TaxonomyId(entry.ID)) == identifies(entry.ID));
        require(!entry.ID.isDouble() || entry.hasId(entry.ID.toDouble()));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<QJsonValue> parsed = jsonAnswerOf(data, size);
    if (!parsed)
        return 0;
    const QJsonValue& answer = *parsed;
    G::ParseTaxonomies(answer.toArray());
    checkEntries(G::CATEGORIES, false);
    checkEntries(G::SEGMENTS, true);
    checkEntries(G::TAGS, false);
    clearCatalogue();
    return 0;
}
