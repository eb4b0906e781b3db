#pragma once

#include "Body.h"

#include <optional>
#include <string>

// The pictures (uploads/) and videos (video/) made at build time, read from the media folder.
class MediaStore {
public:
    explicit MediaStore(std::string root) : root_(std::move(root)) {}

    bool exists() const;
    const std::string& root() const { return root_; }
    // The file at relativePath inside folder, read as it is sent; nothing when there is none, or when
    // the path would lead out of the folder.
    std::optional<Body> open(const std::string& folder, const std::string& relativePath) const;
    static std::string contentType(const std::string& name);

private:
    static bool isSafe(const std::string& relativePath);

    std::string root_;
};
