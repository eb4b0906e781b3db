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

QString titleOf(const QList<TaxonomyEntry>& entries, double number) {
    const TaxonomyId id(number);
    for (const auto& entry : entries)
        if (entry.hasId(id))
            return entry.Title;
    return {};
}
} // namespace

VideoData::VideoData(const QJsonObject& o)
    : FILENAME(ValueConversion::toText(o.value(QLatin1String("video_asset")))),
      TITLE(ValueConversion::toText(o.value(QLatin1String("title")))),
      CATEGORY(ValueConversion::toNumber(o.value(QLatin1String("category")))),
      SEGMENTS(ValueConversion::toNumber(o.value(QLatin1String("segment")))),
      THUMBNAIL(ValueConversion::toText(o.value(QLatin1String("_thumbnail_id")))),
      TAGS(o.value(QLatin1String("tags")).toArray()),
      PUBLISH_DATE(ValueConversion::toText(o.value(QLatin1String("date")))),
      ID(ValueConversion::toNumber(o.value(QLatin1String("id")))),
      FEATURED(ValueConversion::toBoolean(o.value(QLatin1String("featured")))) {
    const QJsonValue link = o.value(QLatin1String("learn_more_link"));
    LINK = ValueConversion::toBoolean(link) ? ValueConversion::toText(link) : QString(QLatin1String(""));
    SHARE_LINK = GlobalVarContainer::PATH + QStringLiteral("video/?id=") + ValueConversion::numberText(ID);
    TAGS_STRING = GetTagsString();
}

QString VideoData::GetTagsString() const {
    static TagTitleIndex index;
    QString text(QLatin1String(""));
    for (const auto& tag : TAGS)
        for (const auto& title : index.titlesOf(GlobalVarContainer::TAGS, TaxonomyId(tag)))
            text += title + QStringLiteral(" ~ ");
    return text;
}

void VideoData::SetupSearch() {
    CreateSearchWords(TITLE);
    if (!TAGS.isEmpty())
        CreateSearchWords(TAGS_STRING);
    if (SEGMENTS != UNSEARCHED_SEGMENT)
        CreateSearchWords(GetSegment());
    CreateSearchWords(GetCategory());
}

void VideoData::CreateSearchWords(const QString& s) {
    if (s.isEmpty())
        return;
    for (const auto piece : QStringTokenizer(s, u' '))
        if (!SEARCH_WORDS.contains(piece))
            SEARCH_WORDS.append(sharedWord(piece));
}

QString VideoData::sharedWord(QStringView word) {
    const QString text = word.toString();
    return *s_sharedWords.insert(text);
}

void VideoData::ForgetSharedWords() {
    s_sharedWords.clear();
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
    return titleOf(GlobalVarContainer::SEGMENTS, SEGMENTS);
}

QString VideoData::GetCategory() const {
    return titleOf(GlobalVarContainer::CATEGORIES, CATEGORY);
}

QString VideoData::shownTitle() const {
    return HtmlSubset::truncated(TITLE, SHOWN_TITLE_LENGTH);
}

double VideoData::megabytesOf(double bytes) {
    return std::ceil(bytes / 1024 / 1000);
}
