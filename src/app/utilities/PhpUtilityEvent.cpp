/*
 * Passes the type and both flags to the Event base, and clone makes its copy from the same three.
 */
#include "utilities/PhpUtilityEvent.h"

PhpUtilityEvent::PhpUtilityEvent(QString type, bool bubbles, bool cancelable)
    : Event(std::move(type), bubbles, cancelable) {}

std::unique_ptr<Event> PhpUtilityEvent::clone() const {
    return std::make_unique<PhpUtilityEvent>(type(), bubbles(), cancelable());
}

QString PhpUtilityEvent::toString() const {
    return formatToString(QStringLiteral("PhpUtilityEvent"));
}
