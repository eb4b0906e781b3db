#pragma once

#include <QJsonValue>
#include <QString>

// An ID as the server sends it, compared the app's way: a number equals a text holding the same number,
// two texts are equal only when identical; null, absent values, lists and objects equal nothing.
class TaxonomyId {
public:
    explicit TaxonomyId(const QJsonValue& value);
    explicit TaxonomyId(double number);

    bool operator==(const TaxonomyId& other) const {
        if (m_kind == Kind::None || other.m_kind == Kind::None)
            return false;
        if (m_kind == Kind::Text && other.m_kind == Kind::Text)
            return m_text == other.m_text;
        return m_number == other.m_number;
    }

    // Whether the ID can equal anything at all.
    bool isValid() const { return m_kind != Kind::None; }
    bool isText() const { return m_kind == Kind::Text; }
    double number() const { return m_number; }
    const QString& text() const { return m_text; }

private:
    enum class Kind { None, Number, Text, Flag };

    Kind m_kind = Kind::None;
    // The number conversion of the value, for every kind but None.
    double m_number = 0;
    QString m_text;
};
