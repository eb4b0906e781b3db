/*
 * Builds the event and its copies; a clone is a new object with the same type, bubbling and
 * cancelable values.
 */
#include "utilities/XMLUtilityEvent.h"

XMLUtilityEvent::XMLUtilityEvent(QString type, bool bubbles, bool cancelable)
    : Event(std::move(type), bubbles, cancelable) {}

std::unique_ptr<Event> XMLUtilityEvent::clone() const {
    return std::make_unique<XMLUtilityEvent>(type(), bubbles(), cancelable());
}

QString XMLUtilityEvent::toString() const {
    return formatToString(QStringLiteral("XMLUtilityEvent"));
}
