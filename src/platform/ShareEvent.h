/*
 * Carries how a share attempt ended, as a result and a message that cannot change afterwards.
 */
#pragma once

#include "platform/Event.h"

// The outcome of a share sheet: one of the ShareSheet result constants, with the system's message.
class ShareEvent : public Event {
public:
    static inline const QString RESULT = QStringLiteral("shareResult");

    ShareEvent(QString type, QString result, QString message = {})
        : Event(std::move(type)), m_result(std::move(result)), m_message(std::move(message)) {}

    const QString& result() const { return m_result; }
    const QString& message() const { return m_message; }

    std::unique_ptr<Event> clone() const override {
        // Rebuilds the event from these three values, so a field added to the class must be passed
        // here too.
        return std::make_unique<ShareEvent>(type(), m_result, m_message);
    }
    QString toString() const override {
        // The base text loses its last character so that both fields go in before the closing "]".
        return formatToString(QStringLiteral("ShareEvent")).chopped(1) +
               QStringLiteral(" result=\"%1\" message=\"%2\"]").arg(m_result, m_message);
    }

private:
    QString m_result;
    QString m_message;
};
