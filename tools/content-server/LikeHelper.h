#pragma once

#include "Reply.h"

#include <cstdint>
#include <optional>
#include <string>

class AnswerSettings;
class Catalogue;
class FormData;
class LikeStore;

// likehelper.php: the requests named by the form key ui.
class LikeHelper {
public:
    LikeHelper(LikeStore& likes, const Catalogue& catalogue, std::string videoStoreUrl);

    // settings: the store address the app variables give and the trending list, when the control
    // endpoint has set them.
    Reply answer(const FormData& form, const AnswerSettings& settings);

private:
    Reply likes(const FormData& form);
    Reply appVars(const std::string& videoStore) const;
    Reply trending(const AnswerSettings& settings) const;
    Reply likeCount(const FormData& form);
    Reply trackViews(const FormData& form);
    Reply changeLike(const FormData& form, bool liked);
    static std::optional<std::int64_t> videoId(const FormData& form);
    static Reply count(const std::optional<std::int64_t>& value);

    LikeStore& likes_;
    const Catalogue& catalogue_;
    std::string videoStoreUrl_;
};
