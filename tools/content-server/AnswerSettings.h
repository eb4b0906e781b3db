#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What the control endpoint changes in the answers, read by every request thread: the catalogue size
// the taxonomy list announces (as JSON, empty for the real one), whether pages hold their records, and
// the store address of the app variables (empty for the server's own) and the trending list (none for the
// catalogue's own).
class AnswerSettings {
public:
    void setAnnouncedSize(const std::string& sizeJson);
    std::string announcedSize() const;
    void setRecords(bool on);
    bool records() const;
    void setVideoStore(const std::string& url);
    std::string videoStore() const;
    void setTrending(std::optional<std::vector<std::int64_t>> ids);
    std::optional<std::vector<std::int64_t>> trending() const;

private:
    mutable std::mutex mutex_;
    std::string announcedSize_;
    bool records_ = true;
    std::string videoStore_;
    std::optional<std::vector<std::int64_t>> trending_;
};
