#include "MediaStore.h"

#include <filesystem>
#include <fstream>
#include <iterator>

bool MediaStore::exists() const {
    std::error_code ec;
    return std::filesystem::is_directory(root_, ec);
}

std::optional<std::string> MediaStore::read(const std::string& folder,
                                            const std::string& relativePath) const {
    if (!isSafe(relativePath)) {
        return std::nullopt;
    }
    const std::filesystem::path path = std::filesystem::path(root_) / folder / relativePath;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) {
        return std::nullopt;
    }
    return bytes;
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
    if (relativePath.empty() || relativePath.front() == '/' || relativePath.find('\0') != std::string::npos ||
        relativePath.find('\\') != std::string::npos) {
        return false;
    }
    for (const auto& part : std::filesystem::path(relativePath)) {
        if (part == ".." || part == ".") {
            return false;
        }
    }
    return true;
}
