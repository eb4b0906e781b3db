#pragma once

#include <QJsonValue>
#include <QString>

// How the server's loosely typed values become numbers, flags and texts.
class ValueConversion {
public:
    ValueConversion() = delete;

    // A number stays; a decimal text (blanks around it ignored) is its number; an empty or blank text,
    // null and false are 0; true is 1; anything else, and an absent value, is NaN.
    static double toNumber(const QJsonValue& value);
    static double toNumber(const QString& text);
    // False, 0, NaN, the empty text, null and an absent value are false; everything else is true.
    static bool toBoolean(const QJsonValue& value);
    // A text as it is, a number or a flag written out; none (a null text) for anything else.
    static QString toText(const QJsonValue& value);
    // A whole number without a fraction, "NaN" and "Infinity" as such.
    static QString numberText(double number);

private:
    static bool isDecimal(QStringView text);
};
