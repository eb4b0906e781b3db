/*
 * Carries a notification's type and flags; EventDispatcher fills in its dispatch state.
 */
#include "platform/Event.h"

Event::Event(QString type, bool bubbles, bool cancelable)
    : m_type(std::move(type)), m_bubbles(bubbles), m_cancelable(cancelable) {}

void Event::preventDefault() {
    if (m_cancelable)
        m_defaultPrevented = true;
}

std::unique_ptr<Event> Event::clone() const {
    // Built from type and flags alone, so target, phase and the stopped and prevented marks stay
    // behind.
    return std::make_unique<Event>(m_type, m_bubbles, m_cancelable);
}

QString Event::toString() const {
    return formatToString(QStringLiteral("Event"));
}

QString Event::formatToString(const QString& className) const {
    return QStringLiteral("[%1 type=\"%2\" bubbles=%3 cancelable=%4 eventPhase=%5]")
        .arg(className, m_type, m_bubbles ? "true" : "false", m_cancelable ? "true" : "false")
        .arg(static_cast<int>(m_phase));
}
