/*
 * Sorts a JSON value into a kind and stores a number beside it, which the comparison uses unless
 * both sides are texts.
 */
#include "utilities/TaxonomyId.h"

#include "utilities/ValueConversion.h"

TaxonomyId::TaxonomyId(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Double:
        m_kind = Kind::Number;
        m_number = value.toDouble();
        break;
    case QJsonValue::String:
        m_kind = Kind::Text;
        m_text = value.toString();
        m_number = ValueConversion::toNumber(m_text);
        break;
    case QJsonValue::Bool:
        m_kind = Kind::Flag;
        // A true value therefore equals the number 1.
        m_number = value.toBool() ? 1 : 0;
        break;
    default:
        break;
    }
}

TaxonomyId::TaxonomyId(double number) : m_kind(Kind::Number), m_number(number) {}
