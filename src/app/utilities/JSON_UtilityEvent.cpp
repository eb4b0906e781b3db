/*
 * Passes type and flags on to Event, rebuilds a clone from those same three values and names the
 * class as text.
 */
#include "utilities/JSON_UtilityEvent.h"

JSON_UtilityEvent::JSON_UtilityEvent(QString type, bool bubbles, bool cancelable)
    : Event(std::move(type), bubbles, cancelable) {}

std::unique_ptr<Event> JSON_UtilityEvent::clone() const {
    return std::make_unique<JSON_UtilityEvent>(type(), bubbles(), cancelable());
}

QString JSON_UtilityEvent::toString() const {
    return formatToString(QStringLiteral("JSON_UtilityEvent"));
}
