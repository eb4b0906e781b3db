/*
 * Holds the settings behind one mutex, so that request threads can read them while the control
 * endpoint changes them. Getters return copies made under the lock, so a caller's value stays
 * whole when a setter runs later. Two getters called in turn may see different states.
 */
#include "AnswerSettings.h"

#include <utility>

void AnswerSettings::setAnnouncedSize(const std::string& sizeJson) {
    std::lock_guard lock(mutex_);
    announcedSize_ = sizeJson;
}

std::string AnswerSettings::announcedSize() const {
    std::lock_guard lock(mutex_);
    return announcedSize_;
}

void AnswerSettings::setRecords(bool on) {
    std::lock_guard lock(mutex_);
    records_ = on;
}

bool AnswerSettings::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

void AnswerSettings::setVideoStore(const std::string& url) {
    std::lock_guard lock(mutex_);
    videoStore_ = url;
}

std::string AnswerSettings::videoStore() const {
    std::lock_guard lock(mutex_);
    return videoStore_;
}

void AnswerSettings::setTrending(std::optional<std::vector<std::int64_t>> ids) {
    std::lock_guard lock(mutex_);
    // No value and an empty list are different settings, and both are kept as given.
    trending_ = std::move(ids);
}

std::optional<std::vector<std::int64_t>> AnswerSettings::trending() const {
    std::lock_guard lock(mutex_);
    return trending_;
}
