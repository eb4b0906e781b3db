/*
 * Answers the like helper's requests: answer() picks a handler by the form key ui, and the handler
 * reads its fields, asks the like store, the settings or the catalogue, and wraps the result as
 * XML. Bad input gives a 400 and a failed store a 500. Handlers whose result is one number share
 * count(), and those that need a video share videoId().
 */
#include "LikeHelper.h"

#include "AnswerSettings.h"
#include "Catalogue.h"
#include "FormData.h"
#include "LikeStore.h"
#include "Markup.h"

#include <charconv>

namespace {

const Reply storeFailed = Reply::text(500, "the like store failed");
const Reply noVideoId = Reply::text(400, "ID must be a whole number");

} // namespace

// Both references are kept, so the store and the catalogue have to outlive the helper;
// ContentServer declares them before it and so destroys them after it.
LikeHelper::LikeHelper(LikeStore& likes, const Catalogue& catalogue, std::string videoStoreUrl)
    : likes_(likes), catalogue_(catalogue), videoStoreUrl_(std::move(videoStoreUrl)) {}

Reply LikeHelper::answer(const FormData& form, const AnswerSettings& settings) {
    const std::string ui = form.value("ui").value_or("");
    if (ui == "getlikes") {
        return likes(form);
    }
    if (ui == "getappvars") {
        return appVars(settings.videoStore());
    }
    if (ui == "gettrending") {
        return trending(settings);
    }
    if (ui == "getalllikes") {
        return likeCount(form);
    }
    if (ui == "trackviews") {
        return trackViews(form);
    }
    if (ui == "like" || ui == "unlike") {
        return changeLike(form, ui == "like");
    }
    return Reply::text(400, "unknown ui: " + ui);
}

Reply LikeHelper::likes(const FormData& form) {
    // An installation without likes gives an empty list and an empty XML answer; only a missing
    // list means that the database failed.
    const auto ids = likes_.likedBy(form.value("UID").value_or(""));
    if (!ids) {
        return storeFailed;
    }
    std::string content;
    for (const std::int64_t id : *ids) {
        content += "<vid>" + std::to_string(id) + "</vid>";
    }
    return Reply::xml(content);
}

Reply LikeHelper::appVars(const std::string& videoStore) const {
    // The address is free text and is escaped here, since Reply::xml is given content that already
    // holds tags; an address from the settings takes precedence over the one from the constructor.
    return Reply::xml("<path>" + Markup::xmlText(videoStore.empty() ? videoStoreUrl_ : videoStore) +
                      "</path>");
}

Reply LikeHelper::trending(const AnswerSettings& settings) const {
    const auto set = settings.trending();
    std::string content;
    // A list that was set but is empty still counts as set, so it gives no items instead of
    // falling back to the catalogue.
    for (const std::int64_t id : set ? *set : catalogue_.trending()) {
        content += "<item>" + std::to_string(id) + "</item>";
    }
    return Reply::xml(content);
}

Reply LikeHelper::likeCount(const FormData& form) {
    const auto id = videoId(form);
    return id ? count(likes_.likeCount(*id)) : noVideoId;
}

Reply LikeHelper::trackViews(const FormData& form) {
    const auto id = videoId(form);
    return id ? count(likes_.trackView(*id)) : noVideoId;
}

Reply LikeHelper::changeLike(const FormData& form, bool liked) {
    const auto id = videoId(form);
    const auto uid = form.value("UID");
    // The video is checked before the installation, so a request lacking both is told about ID.
    if (!id) {
        return noVideoId;
    }
    if (!uid) {
        return Reply::text(400, "UID is missing");
    }
    return count(liked ? likes_.like(*uid, *id) : likes_.unlike(*uid, *id));
}

std::optional<std::int64_t> LikeHelper::videoId(const FormData& form) {
    const std::string text = form.value("ID").value_or("");
    std::int64_t id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The whole text has to be consumed: "12" gives 12, while "12abc" stops at "a" and is refused,
    // as are a leading space and a number too large for 64 bits.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return id;
}

Reply LikeHelper::count(const std::optional<std::int64_t>& value) {
    return value ? Reply::xml(std::to_string(*value)) : storeFailed;
}
