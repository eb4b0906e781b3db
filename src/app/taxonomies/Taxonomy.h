#pragma once

#include "VideoData.h"

#include <QList>
#include <QString>
#include <cmath>
#include <memory>

// A list of videos shown under one heading.
struct Taxonomy {
    double ID = std::nan("");
    QString TYPE;
    QString TITLE;
    QList<VideoDataPtr> VIDEOS;
};

using TaxonomyPtr = std::shared_ptr<Taxonomy>;
