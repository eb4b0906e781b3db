#pragma once

#include "PostValue.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QStringView>

// The values of the keys of a catalogue post that a video record reads. A key the post lacks leaves
// its value undefined; of a key given twice, the last value counts, as the document reader keeps it.
struct VideoPost {
    static VideoPost of(const QJsonObject& o);

    // Where the value of key goes; none for a key that no record reads. The key as UTF-8, or as text.
    PostValue* valueOf(QByteArrayView key);
    PostValue* valueOf(QStringView key);

    PostValue videoAsset;
    PostValue title;
    PostValue category;
    PostValue segment;
    PostValue thumbnailId;
    PostValue tags;
    PostValue date;
    PostValue id;
    PostValue featured;
    PostValue learnMoreLink;

private:
    template <typename Key> PostValue* find(Key key);
};
