#pragma once

#include "VideoData.h"
#include "utilities/CataloguePage.h"
#include "utilities/JsonParser.h"

#include <QString>
#include <cmath>

// The first field in which two records differ, or none. Numbers compare NaN equal to NaN, and texts
// tell none from the empty text.
inline QString differingField(const VideoData& a, const VideoData& b) {
    const auto sameText = [](const QString& x, const QString& y) {
        return x == y && x.isNull() == y.isNull();
    };
    const auto sameNumber = [](double x, double y) {
        return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
    };
    const QList<std::pair<const char*, bool>> fields{
        {"FILENAME", sameText(a.FILENAME, b.FILENAME)},
        {"TITLE", sameText(a.TITLE, b.TITLE)},
        {"CATEGORY", sameNumber(a.CATEGORY, b.CATEGORY)},
        {"SEGMENTS", sameNumber(a.SEGMENTS, b.SEGMENTS)},
        {"THUMBNAIL", sameText(a.THUMBNAIL, b.THUMBNAIL)},
        {"TAGS", a.TAGS == b.TAGS},
        {"TAGS_STRING()", sameText(a.TAGS_STRING(), b.TAGS_STRING())},
        {"LINK", sameText(a.LINK, b.LINK)},
        {"PUBLISH_DATE", sameText(a.PUBLISH_DATE, b.PUBLISH_DATE)},
        {"ID", sameNumber(a.ID, b.ID)},
        {"FEATURED", a.FEATURED == b.FEATURED},
        {"SEARCH_WORDS", a.SEARCH_WORDS.toList() == b.SEARCH_WORDS.toList()}};
    for (const auto& [name, same] : fields)
        if (!same)
            return QString::fromLatin1(name);
    return {};
}

// How the page read from bytes differs from the page of the document reader's value of the same
// bytes: "" when they are the same, as they must be.
inline QString differenceFromTheDocumentReader(const QByteArray& bytes) {
    CataloguePage page;
    QString error;
    const bool read = CataloguePage::read(bytes, page, error);
    QJsonValue value;
    QString documentError;
    const bool parsed = JsonParser::parse(bytes, value, documentError);
    if (read != parsed)
        return QStringLiteral("read %1, the document reader %2").arg(read).arg(parsed);
    if (!read)
        return error == documentError ? QString() : "message " + error + " against " + documentError;
    const CataloguePage expected = CataloguePage::of(value);
    if (page.empty != expected.empty || page.records.size() != expected.records.size())
        return QStringLiteral("%1 records against %2").arg(page.records.size()).arg(expected.records.size());
    for (qsizetype i = 0; i < page.records.size(); ++i) {
        page.records[i]->SetupSearch();
        expected.records[i]->SetupSearch();
        const QString field = differingField(*page.records[i], *expected.records[i]);
        if (!field.isEmpty())
            return QStringLiteral("record %1: %2").arg(i).arg(field);
    }
    return {};
}
