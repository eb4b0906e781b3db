#pragma once

#include "VideoData.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

// A page of the server's catalogue: the records of the posts of its list, in order. An element of the
// list that is not an object is no record; an answer that is not a list holds none.
struct CataloguePage {
    // The page of an answer's bytes as they came, read as JsonParser reads them: false, with the
    // parser's message, when they are not exactly one JSON value.
    static bool read(const QByteArray& bytes, CataloguePage& page, QString& error);
    static CataloguePage of(const QJsonValue& value);

    QList<VideoDataPtr> records;
    // Whether the list held no element at all, records or not.
    bool empty = true;
};
