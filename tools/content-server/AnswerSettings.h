#pragma once

#include <mutex>
#include <string>

// What the control endpoint changes in the answers, read by every request thread: the catalogue size
// the taxonomy list announces (as JSON, empty for the real one), whether pages hold their records, and
// the store address of the app variables (empty for the server's own).
class AnswerSettings {
public:
    void setAnnouncedSize(const std::string& sizeJson);
    std::string announcedSize() const;
    void setRecords(bool on);
    bool records() const;
    void setVideoStore(const std::string& url);
    std::string videoStore() const;

private:
    mutable std::mutex mutex_;
    std::string announcedSize_;
    bool records_ = true;
    std::string videoStore_;
};
