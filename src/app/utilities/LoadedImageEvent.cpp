/*
 * Hands the type and both flags to the Event base; clone builds its copy from the same three
 * values.
 */
#include "utilities/LoadedImageEvent.h"

LoadedImageEvent::LoadedImageEvent(QString type, bool bubbles, bool cancelable)
    : Event(std::move(type), bubbles, cancelable) {}

std::unique_ptr<Event> LoadedImageEvent::clone() const {
    return std::make_unique<LoadedImageEvent>(type(), bubbles(), cancelable());
}

QString LoadedImageEvent::toString() const {
    return formatToString(QStringLiteral("LoadedImageEvent"));
}
