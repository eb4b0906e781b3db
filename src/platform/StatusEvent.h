#pragma once

#include "platform/Event.h"

// A status report of a service, named by a code such as ReachabilityMonitor::AVAILABLE.
class StatusEvent : public Event {
public:
    static inline const QString STATUS = QStringLiteral("status");

    StatusEvent(QString type, QString code) : Event(std::move(type)), m_code(std::move(code)) {}

    const QString& code() const { return m_code; }

    std::unique_ptr<Event> clone() const override { return std::make_unique<StatusEvent>(type(), m_code); }
    QString toString() const override {
        return formatToString(QStringLiteral("StatusEvent")).chopped(1) +
               QStringLiteral(" code=\"%1\"]").arg(m_code);
    }

private:
    QString m_code;
};
