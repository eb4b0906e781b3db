/*
 * Appends request lines to a file through a raw descriptor that open() obtains and the destructor
 * closes. While there is no descriptor, write() returns at once, so callers need not ask whether
 * logging is on.
 */
#include "RequestLog.h"

#include "FormData.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

RequestLog::~RequestLog() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool RequestLog::open(const std::string& path, std::string& error) {
    if (path.empty()) {
        return true;
    }
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void RequestLog::write(const std::string& method, const std::string& target, const FormData& form, int status,
                       std::int64_t bytes) {
    if (fd_ < 0) {
        return;
    }
    // The dash holds the column for an empty form, as in "GET /a - 200 12".
    const std::string fields = form.isEmpty() ? "-" : form.encoded();
    const std::string line = method + " " + target + " " + fields + " " + std::to_string(status) + " " +
                             std::to_string(bytes) + "\n";
    // The line is already built here, so threads wait for each other only during the write itself.
    std::lock_guard lock(mutex_);
    // One write() per line on an O_APPEND file: a reader never sees half a line.
    [[maybe_unused]] const ssize_t written = ::write(fd_, line.data(), line.size());
}
