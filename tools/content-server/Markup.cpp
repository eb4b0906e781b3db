/*
 * Builds answer text one byte at a time, escaping what JSON strings or XML content cannot hold as
 * it is; xmlAnswer() adds only the frame around content already prepared.
 */
#include "Markup.h"

#include <cstdio>

namespace Markup {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The cast keeps UTF-8 bytes, which may be negative as char, from passing for control
            // characters. Byte 1 becomes a backslash, "u" and 0001.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// Each input character is looked at once, so the ampersands added here are not escaped again.
// Quotes stay as they are, which suits element content but not attribute values.
std::string xmlText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The content goes in unescaped because it may hold elements; callers pass free text through
// xmlText() first.
std::string xmlAnswer(const std::string& dataContent) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response><data>" + dataContent +
           "</data></response>\n";
}

} // namespace Markup
