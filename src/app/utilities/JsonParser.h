#pragma once

#include <QJsonValue>
#include <QString>

// Parses a JSON text of any value, a bare number or text included.
class JsonParser {
public:
    JsonParser() = delete;

    // False, with the parser's message, when the text is not exactly one JSON value.
    static bool parse(const QString& text, QJsonValue& value, QString& error);
};
