/*
 * Turns the text of a Range header into a kind, a first byte and a length that fit a body of the
 * given size, falling back to the whole body for what it cannot read as one range, and writes the
 * matching Content-Range value.
 */
#include "ByteRange.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

// Reads digits only and must use up the entire text, so an empty text, 12a and a value too large
// for size_t all give no number.
std::optional<std::size_t> number(const std::string& text) {
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

} // namespace

ByteRange ByteRange::resolve(const std::string& header, std::size_t size) {
    const ByteRange whole(Kind::Whole, 0, size);
    const ByteRange unsatisfiable(Kind::Unsatisfiable, 0, 0);
    const std::string spec = trimmed(header);
    if (spec.rfind("bytes=", 0) != 0 || spec.find(',') != std::string::npos) {
        return whole;
    }
    const std::string range = trimmed(spec.substr(6));
    const std::size_t dash = range.find('-');
    if (dash == std::string::npos) {
        return whole;
    }
    const auto first = number(trimmed(range.substr(0, dash)));
    const auto last = number(trimmed(range.substr(dash + 1)));
    if (!first) {
        if (!last) {
            return whole;
        }
        if (*last == 0 || size == 0) {
            return unsatisfiable;
        }
        // Without a first number the last one counts from the end: bytes=-500 on 200 bytes gives
        // first 0 and length 200.
        const std::size_t length = std::min(*last, size);
        return ByteRange(Kind::Part, size - length, length);
    }
    if (last && *last < *first) {
        return whole;
    }
    if (*first >= size) {
        return unsatisfiable;
    }
    // size is above 0 here because *first is below it, so size - 1 cannot wrap. bytes=100-999 on
    // 200 bytes ends at 199, length 100.
    const std::size_t end = last ? std::min(*last, size - 1) : size - 1;
    return ByteRange(Kind::Part, *first, end - *first + 1);
}

std::string ByteRange::contentRange(std::size_t size) const {
    if (kind_ == Kind::Unsatisfiable) {
        return "bytes */" + std::to_string(size);
    }
    return "bytes " + std::to_string(first_) + "-" + std::to_string(first_ + length_ - 1) + "/" +
           std::to_string(size);
}
