#include "VideoData.h"

#include "GlobalVarContainer.h"
#include "TagTitleIndex.h"
#include "utilities/ValueConversion.h"

#include "platform/HtmlSubset.h"

#include <QStringTokenizer>
#include <cmath>

namespace {
QString foundLabel(const QString& label) {
    return QStringLiteral("<font color='#009cff'>") + label + QStringLiteral("</font>");
}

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
    TAGS_STRING = GetTagsString();
}

QString VideoData::SHARE_LINK() const {
    return GlobalVarContainer::PATH + QStringLiteral("video/?id=") + ValueConversion::numberText(ID);
}

QString VideoData::GetTagsString() const {
    static TagTitleIndex index;
    QString text(QLatin1String(""));
    for (const auto& tag : TAGS)
        for (const auto& title : index.titlesOf(GlobalVarContainer::TAGS, TaxonomyId(tag)))
            text.append(title).append(QLatin1String(" ~ "));
    return text;
}

void VideoData::SetupSearch() {
    SEARCH_WORDS.reserve(SEARCH_WORDS_EXPECTED);
    if (!TITLE.isEmpty())
        SEARCH_WORDS.addPiecesOf(TITLE);
    if (!TAGS.isEmpty())
        CreateTagSearchWords();
    if (SEGMENTS != UNSEARCHED_SEGMENT)
        CreateSearchWords(GetSegment());
    CreateSearchWords(GetCategory());
    SEARCH_WORDS.squeeze();
}

// The pieces of the tag text at blanks: the titles between its " ~ " separators, each split once by the
// shared table, with a "~" piece for each separator.
void VideoData::CreateTagSearchWords() {
    if (TAGS_STRING.isEmpty())
        return;
    bool first = true;
    for (const auto title : QStringTokenizer(TAGS_STRING, QLatin1String(" ~ "))) {
        if (!first)
            SEARCH_WORDS.addPiecesOfSharedText(u"~");
        first = false;
        SEARCH_WORDS.addPiecesOfSharedText(title);
    }
}

void VideoData::CreateSearchWords(const QString& s) {
    if (!s.isEmpty())
        SEARCH_WORDS.addPiecesOfSharedText(s);
}

void VideoData::ForgetSharedWords() {
    SearchWords::startNewTable();
}

bool VideoData::IndexSearchWord(const QString& s, const QString& word) const {
    if (s.isNull())
        return false;
    for (const auto& piece : s.split(u' '))
        if (piece.toLower().contains(word))
            return true;
    return false;
}

QString VideoData::NarrowSearch(const QString& word) const {
    QStringList labels;
    if (IndexSearchWord(TITLE, word))
        labels.append(foundLabel(QStringLiteral("Title")));
    if (IndexSearchWord(TAGS_STRING, word))
        labels.append(foundLabel(QStringLiteral("Tags")));
    if (SEGMENTS != UNSEARCHED_SEGMENT && IndexSearchWord(GetSegment(), word))
        labels.append(foundLabel(QStringLiteral("Segment Name")));
    if (IndexSearchWord(GetCategory(), word))
        labels.append(foundLabel(QStringLiteral("Category Name")));
    return QStringLiteral("Found in ") + labels.join(QStringLiteral(", "));
}

QString VideoData::GetSegment() const {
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
    return std::ceil(bytes / 1024 / 1000);
}
