/*
 * Turns a post's values into a video record and derives its share link, search words and "Found
 * in" labels. The record holds only IDs for its category and segment, and TAGS as given; their
 * titles are looked up in the GlobalVarContainer lists at each call. SetupSearch therefore fixes
 * the words of the titles known at that moment, while NarrowSearch looks the titles up afresh.
 */
#include "VideoData.h"

#include "GlobalVarContainer.h"
#include "TagTitleIndex.h"
#include "utilities/ValueConversion.h"

#include "platform/HtmlSubset.h"

#include <cmath>

namespace {
QString foundLabel(const QString& label) {
    return QStringLiteral("<font color='#009cff'>") + label + QStringLiteral("</font>");
}

// The first of several entries with the ID wins; an ID without an entry gives a null text.
QString titleOf(TagTitleIndex& index, const QList<TaxonomyEntry>& entries, double number) {
    return index.titlesOf(entries, TaxonomyId(number)).value(0);
}
} // namespace

VideoData::VideoData(const QJsonObject& o) : VideoData(VideoPost::of(o)) {}

VideoData::VideoData(const VideoPost& post)
    : FILENAME(post.videoAsset.toText()), TITLE(post.title.toText()), CATEGORY(post.category.toNumber()),
      SEGMENTS(post.segment.toNumber()), THUMBNAIL(post.thumbnailId.toText()), TAGS(post.tags.toArray()),
      PUBLISH_DATE(post.date.toText()), ID(post.id.toNumber()), FEATURED(post.featured.toBoolean()) {
    LINK = post.learnMoreLink.toBoolean() ? post.learnMoreLink.toText() : QString(QLatin1String(""));
}

QString VideoData::SHARE_LINK() const {
    return GlobalVarContainer::PATH + QStringLiteral("video/?id=") + ValueConversion::numberText(ID);
}

QString VideoData::TAGS_STRING() const {
    QString text(QLatin1String(""));
    for (const auto& tag : TAGS)
        for (const auto& title : tagTitlesOf(tag))
            text.append(title).append(QLatin1String(" ~ "));
    return text;
}

const QList<QString>& VideoData::tagTitlesOf(const QJsonValue& tag) {
    // Shared by all records, so the tags are hashed once for each state of the list, not once for
    // each record. The returned reference points into this index.
    static TagTitleIndex index;
    return index.titlesOf(GlobalVarContainer::TAGS, TaxonomyId(tag));
}

// The category, segment and tag lists must be filled before this runs: an ID not found among them
// adds no words.
void VideoData::SetupSearch() {
    SEARCH_WORDS.reserve(SEARCH_WORDS_EXPECTED);
    if (!TITLE.isEmpty())
        SEARCH_WORDS.addPiecesOf(TITLE);
    CreateTagSearchWords();
    if (SEGMENTS != UNSEARCHED_SEGMENT)
        CreateSearchWords(GetSegment());
    CreateSearchWords(GetCategory());
    SEARCH_WORDS.squeeze();
}

// The pieces of TAGS_STRING at blanks, without the text itself: each title's own pieces (split once by
// the shared table), the "~" of its separator, and the empty piece after the last separator.
void VideoData::CreateTagSearchWords() {
    static const QString separator = QStringLiteral("~");
    static const QString afterTheLast = QStringLiteral("");
    bool any = false;
    for (const auto& tag : TAGS)
        for (const auto& title : tagTitlesOf(tag)) {
            // With the titles "Red Car" and "Bus" the pieces are Red, Car, ~, Bus, ~ and an empty
            // one, just as "Red Car ~ Bus ~ " splits at blanks.
            SEARCH_WORDS.addPiecesOfSharedText(title);
            SEARCH_WORDS.addPiecesOfSharedText(separator);
            any = true;
        }
    if (any)
        SEARCH_WORDS.addPiecesOfSharedText(afterTheLast);
}

void VideoData::CreateSearchWords(const QString& s) {
    if (!s.isEmpty())
        SEARCH_WORDS.addPiecesOfSharedText(s);
}

void VideoData::ForgetSharedWords() {
    SearchWords::startNewTable();
}

// Only the piece is put in lower case, so word must come in lower case already. A word with a
// blank in it matches nothing, since the pieces are split at blanks.
bool VideoData::IndexSearchWord(const QString& s, const QString& word) const {
    // An empty text that is not null goes on: it splits into one empty piece, which contains only
    // an empty word.
    if (s.isNull())
        return false;
    for (const auto& piece : s.split(u' '))
        if (piece.toLower().contains(word))
            return true;
    return false;
}

// Labels keep the fixed order title, tags, segment, category; with no match the result is the bare
// "Found in ".
QString VideoData::NarrowSearch(const QString& word) const {
    QStringList labels;
    if (IndexSearchWord(TITLE, word))
        labels.append(foundLabel(QStringLiteral("Title")));
    if (IndexSearchWord(TAGS_STRING(), word))
        labels.append(foundLabel(QStringLiteral("Tags")));
    if (SEGMENTS != UNSEARCHED_SEGMENT && IndexSearchWord(GetSegment(), word))
        labels.append(foundLabel(QStringLiteral("Segment Name")));
    if (IndexSearchWord(GetCategory(), word))
        labels.append(foundLabel(QStringLiteral("Category Name")));
    return QStringLiteral("Found in ") + labels.join(QStringLiteral(", "));
}

QString VideoData::GetSegment() const {
    // GetSegment and GetCategory each keep an index of their own, because one index asked about
    // two lists in turn would be rebuilt at every change of list.
    static TagTitleIndex index;
    return titleOf(index, GlobalVarContainer::SEGMENTS, SEGMENTS);
}

QString VideoData::GetCategory() const {
    static TagTitleIndex index;
    return titleOf(index, GlobalVarContainer::CATEGORIES, CATEGORY);
}

QString VideoData::shownTitle() const {
    return HtmlSubset::truncated(TITLE, SHOWN_TITLE_LENGTH);
}

double VideoData::megabytesOf(double bytes) {
    // 2,500,000 bytes give 2441.4, then 2.44, and so 3; 0 stays 0.
    return std::ceil(bytes / 1024 / 1000);
}
