/*
 * Serves an answer's bytes by offset, from a string or an open file. Copies of a file body share
 * one handle, closed with the last of them.
 */
#include "Body.h"

#include <algorithm>

Body Body::ofFile(const std::string& path, std::size_t size) {
    Body body;
    // shared_ptr runs its deleter even for a null pointer, hence the check.
    body.file_ = std::shared_ptr<std::FILE>(std::fopen(path.c_str(), "rb"), [](std::FILE* file) {
        if (file) {
            std::fclose(file);
        }
    });
    // A file that cannot be opened gives an empty body.
    body.size_ = body.file_ ? size : 0;
    return body;
}

Body Body::prefix(std::size_t length) const {
    std::string bytes;
    read(0, std::min(length, size_), bytes);
    return Body(std::move(bytes));
}

bool Body::read(std::size_t offset, std::size_t length, std::string& out) const {
    length = offset < size_ ? std::min(length, size_ - offset) : 0;
    if (!file_) {
        out.assign(bytes_, offset, length);
        return true;
    }
    out.resize(length);
    // Each read seeks first, as the shared handle's position may have moved.
    if (std::fseek(file_.get(), static_cast<long>(offset), SEEK_SET) != 0) {
        return false;
    }
    return std::fread(out.data(), 1, length, file_.get()) == length;
}
