#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

// One value of a catalogue post, converted as ValueConversion converts the server's values. A text
// read straight from an answer's bytes is kept as a text, without a JSON value around it.
class PostValue {
public:
    PostValue() = default;
    explicit PostValue(const QJsonValue& value) : m_value(value) {}
    explicit PostValue(const QString& text) : m_text(text), m_isText(true) {}

    QString toText() const;
    double toNumber() const;
    bool toBoolean() const;
    // Empty for anything but a list.
    QJsonArray toArray() const { return m_value.toArray(); }

private:
    QJsonValue m_value{QJsonValue::Undefined};
    QString m_text;
    bool m_isText = false;
};
