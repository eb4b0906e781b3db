#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The keys and values of an application/x-www-form-urlencoded body, in the order sent.
class FormData {
public:
    FormData() = default;
    static FormData parse(const std::string& body);

    std::optional<std::string> value(const std::string& key) const;
    bool isEmpty() const { return fields_.empty(); }
    // The fields encoded again, percent-encoding everything but unreserved characters.
    std::string encoded() const;

private:
    static std::string decode(const std::string& text);
    static std::string encode(const std::string& text);

    std::vector<std::pair<std::string, std::string>> fields_;
};
