#include "AnswerSettings.h"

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
