#pragma once

#include "platform/Event.h"

#include <QVariantMap>

// Notifications of a Worker: a message from its task, and a change of its state.
class WorkerEvent : public Event {
public:
    static inline const QString MESSAGE = QStringLiteral("message");
    static inline const QString WORKER_STATE = QStringLiteral("workerState");

    explicit WorkerEvent(QString type, QVariantMap message = {})
        : Event(std::move(type)), m_message(std::move(message)) {}

    const QVariantMap& message() const { return m_message; }

    std::unique_ptr<Event> clone() const override { return std::make_unique<WorkerEvent>(type(), m_message); }
    QString toString() const override { return formatToString(QStringLiteral("WorkerEvent")); }

private:
    QVariantMap m_message;
};
