#pragma once

#include "VideoData.h"

#include <QList>
#include <QMetaType>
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

// Controls carry the taxonomy they select in their property "tax".
Q_DECLARE_METATYPE(TaxonomyPtr)
