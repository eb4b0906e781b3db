#pragma once

#include <QString>

// The two kinds of taxonomy. A "Segment" is made from a server category, a "Category" from a server
// segment.
class TaxonomyType {
public:
    TaxonomyType() = delete;

    static inline const QString CATEGORY = QStringLiteral("Category");
    static inline const QString SEGMENT = QStringLiteral("Segment");
};
