#include "utilities/JsonParser.h"

#include <QChar>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

bool JsonParser::parse(const QString& text, QJsonValue& value, QString& error) {
    return parse(text.toUtf8(), value, error);
}

bool JsonParser::parse(const QByteArray& bytes, QJsonValue& value, QString& error) {
    if (!startsAList(bytes))
        return parseWrapped(bytes, value, error);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error == QJsonParseError::IllegalUTF8String)
        return parseWrapped(bytes, value, error);
    if (parseError.error != QJsonParseError::NoError) {
        error = QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
        return false;
    }
    value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    return true;
}

// Bytes that are not UTF-8 become the text they decode to first, as a reply read as text does.
// The document reader takes only lists and objects at the top; inside a list of its own it takes any
// value, and the list then holds exactly one element when the text was exactly one value.
bool JsonParser::parseWrapped(const QByteArray& bytes, QJsonValue& value, QString& error) {
    const QByteArray wrapped = '[' + QString::fromUtf8(bytes).toUtf8() + ']';
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset - 1);
        return false;
    }
    const QJsonArray list = document.array();
    if (list.size() != 1) {
        error = QStringLiteral("not one JSON value");
        return false;
    }
    value = list.first();
    return true;
}

bool JsonParser::startsAList(const QByteArray& bytes) {
    for (const char c : bytes)
        if (!QChar::isSpace(uchar(c)))
            return c == '[' || c == '{';
    return false;
}
