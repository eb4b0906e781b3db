/*
 * Converts JSON values according to their JSON type, with a fallback in place of an error: NaN
 * where there is no number, false where there is no flag, a null string where there is no text.
 * Texts pass isDecimal before Qt converts them, so the accepted grammar is set here. Nothing is
 * stored between calls.
 */
#include "utilities/ValueConversion.h"

#include <cmath>
#include <limits>

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Only ASCII digits count; QChar::isDigit would let in the digits of other scripts.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
} // namespace

double ValueConversion::toNumber(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String:
        return toNumber(value.toString());
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    case QJsonValue::Null:
        return 0;
    default:
        return notANumber;
    }
}

double ValueConversion::toNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    if (!isDecimal(trimmed))
        return notANumber;
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (ok)
        return number;
    // A decimal text too large for a double.
    return trimmed.startsWith(u'-') ? -std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::infinity();
}

// An optional sign, digits with at most one point, then an optional exponent: "-1.2e+3" passes,
// "1e" and "0x1F" do not.
bool ValueConversion::isDecimal(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i]))
            ++i, ++digits;
    }
    // Digits on both sides of the point share one count, so "5." and ".5" pass while "." fails.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        qsizetype exponentDigits = 0;
        while (i < n && isDigit(text[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    // Anything left over refuses the text: "12px" stops at 2 of 4.
    return i == n;
}

bool ValueConversion::toBoolean(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // NaN compares unequal to 0, so it needs its own test to be false.
        return number != 0 && !std::isnan(number);
    }
    case QJsonValue::String:
        return !value.toString().isEmpty();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return true;
    default:
        return false;
    }
}

QString ValueConversion::toText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return {};
    }
}

QString ValueConversion::numberText(double number) {
    if (std::isnan(number))
        return QStringLiteral("NaN");
    if (std::isinf(number))
        return number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Negative zero equals 0 too, so it is written without a sign.
    if (number == 0)
        return QStringLiteral("0");
    // 1e20 is written with all its digits, while 1e21 falls through to the exponent form.
    // Fractions take the shortest text that reads back as the same number, so 0.1 stays "0.1".
    if (number == std::trunc(number) && std::abs(number) < 1e21)
        return QString::number(number, 'f', 0);
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}
