/*
 * Splits a form body into decoded key and value pairs and can write them out encoded again. The
 * fields stay in a list in the order sent, duplicates included, and lookups scan that list.
 * Decoding happens once, in parse(), so value() gives plain text and encoded() has to escape it
 * anew.
 */
#include "FormData.h"

#include <cctype>
#include <cstdio>

// Splitting comes before decoding, so an escaped "&" or "=" stays part of its field. "a=1&&b"
// gives a with "1" and b with an empty value; the empty piece is dropped.
FormData FormData::parse(const std::string& body) {
    FormData form;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) {
            end = body.size();
        }
        const std::string field = body.substr(start, end - start);
        if (!field.empty()) {
            const std::size_t equals = field.find('=');
            const std::string key = field.substr(0, equals);
            const std::string value = equals == std::string::npos ? std::string() : field.substr(equals + 1);
            form.fields_.emplace_back(decode(key), decode(value));
        }
        // After the last field this is one past the body's size, which ends the loop.
        start = end + 1;
    }
    return form;
}

// The first field wins when a key was sent more than once.
std::optional<std::string> FormData::value(const std::string& key) const {
    for (const auto& [k, v] : fields_) {
        if (k == key) {
            return v;
        }
    }
    return std::nullopt;
}

std::string FormData::encoded() const {
    std::string out;
    for (const auto& [key, value] : fields_) {
        out += (out.empty() ? "" : "&") + encode(key) + "=" + encode(value);
    }
    return out;
}

std::string FormData::decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string FormData::encode(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // std::isalnum needs a non-negative value, and bytes above 127 can be negative as char.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            out += escaped;
        }
    }
    return out;
}
