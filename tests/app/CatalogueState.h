/*
 * Resets the static catalogue values, which would otherwise carry over from one test to the next,
 * and builds taxonomy entries with an optional image.
 */
#pragma once

#include "GlobalVarContainer.h"

// Puts the catalogue values back to their start.
inline void clearCatalogue() {
    using G = GlobalVarContainer;
    G::TOTAL_POSTS = 0;
    G::CATEGORIES.clear();
    G::SEGMENTS.clear();
    G::TAGS.clear();
    G::VIDEOS.clear();
    G::FEATURED_VIDEOS.clear();
    G::LIKES.clear();
    G::LIKED_VIDEOS.clear();
}

inline TaxonomyEntry entry(const QJsonValue& id, const QString& title, const QString& image = QString()) {
    return TaxonomyEntry(id, title, image);
}
