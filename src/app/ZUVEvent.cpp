/*
 * Passes the type name and both flags through construction and clone alike, since an event holds
 * nothing more.
 */
#include "ZUVEvent.h"

ZUVEvent::ZUVEvent(QString type, bool bubbles, bool cancelable)
    : Event(std::move(type), bubbles, cancelable) {}

std::unique_ptr<Event> ZUVEvent::clone() const {
    return std::make_unique<ZUVEvent>(type(), bubbles(), cancelable());
}

QString ZUVEvent::toString() const {
    return formatToString(QStringLiteral("ZUVEvent"));
}
