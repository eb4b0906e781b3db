#pragma once

#include "TaxonomyEntry.h"
#include "VideoData.h"

#include <QList>

// What the start-up's parsing fills, each at its start value: an empty catalogue.
struct CatalogueValues {
    double TOTAL_POSTS = 0;
    QList<TaxonomyEntry> CATEGORIES;
    QList<TaxonomyEntry> SEGMENTS;
    QList<TaxonomyEntry> TAGS;
    QList<VideoDataPtr> VIDEOS;
    QList<VideoDataPtr> FEATURED_VIDEOS;
    QList<double> LIKES;
    QList<VideoDataPtr> LIKED_VIDEOS;
};
