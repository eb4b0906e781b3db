#pragma once

#include <cstdint>
#include <mutex>
#include <string>

class FormData;

// The --log file: one line per request, "METHOD TARGET FORM STATUS BYTES", where TARGET is the path with
// its query as sent, FORM the body's form fields ("-" for none), STATUS 0 when no answer was sent, and
// BYTES the body bytes sent. Each line is written before the last bytes of its answer go out.
class RequestLog {
public:
    RequestLog() = default;
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    // An empty path keeps no log. The file is appended to.
    bool open(const std::string& path, std::string& error);
    void write(const std::string& method, const std::string& target, const FormData& form, int status,
               std::int64_t bytes);

private:
    std::mutex mutex_;
    int fd_ = -1;
};
