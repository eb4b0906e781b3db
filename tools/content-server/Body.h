#pragma once

#include <cstdio>
#include <memory>
#include <string>

// The bytes of an answer: held as a string, or a file read by offset while it is sent, so that a
// large video costs no memory per request.
class Body {
public:
    Body() = default;
    Body(std::string bytes) : bytes_(std::move(bytes)), size_(bytes_.size()) {} // NOLINT: a string is a body
    static Body ofFile(const std::string& path, std::size_t size);

    std::size_t size() const { return size_; }
    // The bytes of a string body; empty for a file.
    const std::string& text() const { return bytes_; }
    // The first length bytes, as a string body.
    Body prefix(std::size_t length) const;
    // Puts up to length bytes from offset into out; false when the file could not be read.
    bool read(std::size_t offset, std::size_t length, std::string& out) const;

private:
    std::string bytes_;
    std::shared_ptr<std::FILE> file_;
    std::size_t size_ = 0;
};
