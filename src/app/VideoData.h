#pragma once

#include "SearchWords.h"
#include "VideoPost.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>

// One video record, built from an object with the keys of a catalogue post: a page of the server's
// catalogue, a row of the database of downloaded videos, or a finished download.
class VideoData {
public:
    explicit VideoData(const QJsonObject& o);
    explicit VideoData(const VideoPost& post);

    QString FILENAME;
    QString TITLE;
    double CATEGORY;
    // The one server-segment ID of the record.
    double SEGMENTS;
    QString THUMBNAIL;
    // Tag IDs as sent; in a record of the database of downloaded videos, the tag titles.
    QJsonArray TAGS;
    QStringList KEY_WORDS;
    QString LINK;
    QString STATUS;
    QString PUBLISH_DATE;
    QString UNPUBLISH_DATE;
    double ID;
    double FILESIZE = 0;
    bool FEATURED;
    SearchWords SEARCH_WORDS;

    // PATH + "video/?id=" + ID.
    QString SHARE_LINK() const;
    // The titles of the entries of the global TAGS list equal to each of TAGS, each followed by " ~ ".
    QString TAGS_STRING() const;

    // A file's size as FILESIZE gives it: bytes / 1024 / 1000, up to the next whole number.
    static double megabytesOf(double bytes);

    void SetupSearch();
    bool IndexSearchWord(const QString& s, const QString& word) const;
    QString NarrowSearch(const QString& word) const;
    QString GetSegment() const;
    QString GetCategory() const;
    // TITLE as tiles and slides show it: at most SHOWN_TITLE_LENGTH characters and tags, then an ellipsis.
    QString shownTitle() const;

    static constexpr qsizetype SHOWN_TITLE_LENGTH = 300;
    // Search words are shared between the records that hold the same word; records made from now on
    // share new copies.
    static void ForgetSharedWords();

private:
    // Segment 774 gives no search words and no "Segment Name" label.
    static constexpr double UNSEARCHED_SEGMENT = 774;
    // About the search words of a record with a title, a few tags and its taxonomy titles.
    static constexpr qsizetype SEARCH_WORDS_EXPECTED = 32;

    static const QList<QString>& tagTitlesOf(const QJsonValue& tag);
    void CreateSearchWords(const QString& s);
    void CreateTagSearchWords();
};

using VideoDataPtr = std::shared_ptr<VideoData>;
