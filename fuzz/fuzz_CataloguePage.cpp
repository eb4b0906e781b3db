// A page answer's bytes, read straight into records and through the document reader: both must give the
// same records, or fail alike.
#include "CatalogueState.h"
#include "FuzzSupport.h"
#include "GlobalVarContainer.h"
#include "SameRecords.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using G = GlobalVarContainer;
    if (G::TAGS.isEmpty()) {
        G::TAGS = {entry(1, "Alpha"), entry("2", "Beta Gamma"), entry(2, "Beta  again ")};
        G::SEGMENTS = {entry(8, "Oil Gas")};
        G::CATEGORIES = {entry("3", "Energy")};
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    require(differenceFromTheDocumentReader(bytes).isEmpty());
    return 0;
}
