#pragma once

#include <cstddef>
#include <string>

// The one byte range of a Range request header, resolved against a body's size. Headers with several
// ranges, or with a range that is not valid, are ignored: the whole body is sent.
class ByteRange {
public:
    enum class Kind { Whole, Part, Unsatisfiable };

    static ByteRange resolve(const std::string& header, std::size_t size);

    Kind kind() const { return kind_; }
    std::size_t first() const { return first_; }
    std::size_t length() const { return length_; }
    // The Content-Range value for a part or for an unsatisfiable range.
    std::string contentRange(std::size_t size) const;

private:
    ByteRange(Kind kind, std::size_t first, std::size_t length)
        : kind_(kind), first_(first), length_(length) {}

    Kind kind_;
    std::size_t first_;
    std::size_t length_;
};
