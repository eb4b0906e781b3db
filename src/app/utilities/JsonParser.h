#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

// Parses a JSON text of any value, a bare number or text included.
class JsonParser {
public:
    JsonParser() = delete;

    // False, with the parser's message, when the text is not exactly one JSON value.
    static bool parse(const QString& text, QJsonValue& value, QString& error);
    // The same for UTF-8 bytes as they came; bytes that are not UTF-8 are read as the text they decode to.
    static bool parse(const QByteArray& bytes, QJsonValue& value, QString& error);

private:
    static bool parseWrapped(const QByteArray& bytes, QJsonValue& value, QString& error);
    static bool startsAList(const QByteArray& bytes);
};
