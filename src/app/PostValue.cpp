/*
 * Answers from the text or the JSON value, whichever m_isText picks; a non-empty text, even
 * "false", converts to true.
 */
#include "PostValue.h"

#include "utilities/ValueConversion.h"

QString PostValue::toText() const {
    return m_isText ? m_text : ValueConversion::toText(m_value);
}

double PostValue::toNumber() const {
    return m_isText ? ValueConversion::toNumber(m_text) : ValueConversion::toNumber(m_value);
}

bool PostValue::toBoolean() const {
    return m_isText ? !m_text.isEmpty() : ValueConversion::toBoolean(m_value);
}
