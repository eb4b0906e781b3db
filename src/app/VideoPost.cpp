/*
 * Sorts the values of a post's keys into the members of a VideoPost. One table pairs each key name
 * with a member pointer, and both valueOf overloads search it through the find template, so keys
 * in UTF-8 and keys as text reach the same members.
 */
#include "VideoPost.h"

#include <QLatin1StringView>
#include <array>
#include <utility>

namespace {
using Field = std::pair<QLatin1StringView, PostValue VideoPost::*>;

// A key is read only if it has a row here; a new row also needs the array size raised.
const std::array<Field, 10> FIELDS{{{QLatin1StringView("video_asset"), &VideoPost::videoAsset},
                                    {QLatin1StringView("title"), &VideoPost::title},
                                    {QLatin1StringView("category"), &VideoPost::category},
                                    {QLatin1StringView("segment"), &VideoPost::segment},
                                    {QLatin1StringView("_thumbnail_id"), &VideoPost::thumbnailId},
                                    {QLatin1StringView("tags"), &VideoPost::tags},
                                    {QLatin1StringView("date"), &VideoPost::date},
                                    {QLatin1StringView("id"), &VideoPost::id},
                                    {QLatin1StringView("featured"), &VideoPost::featured},
                                    {QLatin1StringView("learn_more_link"), &VideoPost::learnMoreLink}}};

bool sameKey(QByteArrayView key, QLatin1StringView name) {
    // Comparing raw bytes works because the names are plain ASCII, which has the same bytes in
    // UTF-8 and Latin-1.
    return key == QByteArrayView(name.data(), name.size());
}

bool sameKey(QStringView key, QLatin1StringView name) {
    return key == name;
}
} // namespace

VideoPost VideoPost::of(const QJsonObject& o) {
    VideoPost post;
    // Keys without a row give a null pointer and are passed over.
    for (auto it = o.begin(); it != o.end(); ++it)
        if (PostValue* value = post.valueOf(it.key()))
            *value = PostValue(it.value());
    return post;
}

PostValue* VideoPost::valueOf(QByteArrayView key) {
    return find(key);
}

PostValue* VideoPost::valueOf(QStringView key) {
    return find(key);
}

template <typename Key> PostValue* VideoPost::find(Key key) {
    for (const auto& [name, member] : FIELDS)
        if (key.size() == name.size() && sameKey(key, name))
            return &(this->*member);
    return nullptr;
}
