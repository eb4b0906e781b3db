#include "TaxonomyEntry.h"

#include "utilities/ValueConversion.h"

bool TaxonomyEntry::hasId(double id) const {
    return ValueConversion::looselyEqual(ID, id);
}

bool TaxonomyEntry::hasId(const QJsonValue& id) const {
    return ValueConversion::looselyEqual(ID, id);
}
