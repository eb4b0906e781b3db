/*
 * Looks up files below a root directory, hands them out as a Body, and derives a content type from
 * a file name. In open() the path check comes first, so a rejected relative path never reaches the
 * file system. Lookup errors come back as an empty optional, because the file system calls get an
 * error code to fill.
 */
#include "MediaStore.h"

#include <filesystem>

bool MediaStore::exists() const {
    std::error_code ec;
    return std::filesystem::is_directory(root_, ec);
}

std::optional<Body> MediaStore::open(const std::string& folder, const std::string& relativePath) const {
    if (!isSafe(relativePath)) {
        return std::nullopt;
    }
    const std::filesystem::path path = std::filesystem::path(root_) / folder / relativePath;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        return std::nullopt;
    }
    Body body = Body::ofFile(path.string(), static_cast<std::size_t>(size));
    // A body that does not report the size just measured counts as no file.
    if (body.size() != size) {
        return std::nullopt;
    }
    return body;
}

std::string MediaStore::contentType(const std::string& name) {
    const std::string extension = std::filesystem::path(name).extension().string();
    if (extension == ".jpg" || extension == ".jpeg") {
        return "image/jpeg";
    }
    if (extension == ".png") {
        return "image/png";
    }
    if (extension == ".mp4") {
        return "video/mp4";
    }
    return "application/octet-stream";
}

bool MediaStore::isSafe(const std::string& relativePath) {
    // A leading slash would make the / operator in open() drop root_ and folder, and a NUL would
    // cut the path short at the system call.
    if (relativePath.empty() || relativePath.front() == '/' || relativePath.find('\0') != std::string::npos ||
        relativePath.find('\\') != std::string::npos) {
        return false;
    }
    // Whole components are compared, so "a..b.png" passes while "a/../b.png" does not.
    for (const auto& part : std::filesystem::path(relativePath)) {
        if (part == ".." || part == ".") {
            return false;
        }
    }
    return true;
}
