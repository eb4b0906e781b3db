#include "utilities/JsonParser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

bool JsonParser::parse(const QString& text, QJsonValue& value, QString& error) {
    // The document reader takes only lists and objects at the top; inside a list of its own it takes any
    // value, and the list then holds exactly one element when the text was exactly one value.
    const QByteArray wrapped = '[' + text.toUtf8() + ']';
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
