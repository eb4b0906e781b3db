#pragma once

#include "platform/Event.h"

// Reports of the window's video planes: AVAILABILITY (whether the window has planes) and RENDER_STATE
// (how a plane draws its stream: "software" here).
class VideoPlaneEvent : public Event {
public:
    static inline const QString AVAILABILITY = QStringLiteral("videoPlaneAvailability");
    static inline const QString RENDER_STATE = QStringLiteral("renderState");

    VideoPlaneEvent(QString type, QString status) : Event(std::move(type)), m_status(std::move(status)) {}

    // "available" or "unavailable" for AVAILABILITY; the render state for RENDER_STATE.
    const QString& status() const { return m_status; }
    bool available() const { return m_status == QLatin1String("available"); }

    std::unique_ptr<Event> clone() const override {
        return std::make_unique<VideoPlaneEvent>(type(), m_status);
    }
    QString toString() const override {
        return formatToString(QStringLiteral("VideoPlaneEvent")) + QStringLiteral(" status=") + m_status;
    }

private:
    QString m_status;
};
