#pragma once

#include <string>

// Text escaping for the JSON and XML answers.
namespace Markup {

// A JSON string literal, quotes included; UTF-8 passes through unchanged.
std::string jsonString(const std::string& text);
// Text for an XML element's content.
std::string xmlText(const std::string& text);
// The XML answer of the PHP endpoints: the result is the content of the root's child element data.
std::string xmlAnswer(const std::string& dataContent);

} // namespace Markup
