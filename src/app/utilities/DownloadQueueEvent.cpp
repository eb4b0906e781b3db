/*
 * Builds the queue's event and lets it be copied as its own class, with the same type name and
 * flags.
 */
#include "utilities/DownloadQueueEvent.h"

DownloadQueueEvent::DownloadQueueEvent(QString type, bool bubbles, bool cancelable)
    : Event(std::move(type), bubbles, cancelable) {}

std::unique_ptr<Event> DownloadQueueEvent::clone() const {
    return std::make_unique<DownloadQueueEvent>(type(), bubbles(), cancelable());
}

QString DownloadQueueEvent::toString() const {
    return formatToString(QStringLiteral("DownloadQueueEvent"));
}
