/*
 * Event that carries a volume under the type its sender gives.
 */
#pragma once

#include "platform/Event.h"

// The device volume changed; it carries the new volume, 0 to 1.
class VolumeEvent : public Event {
public:
    static inline const QString VOLUME_CHANGED = QStringLiteral("volumeChanged");

    VolumeEvent(QString type, double volume) : Event(std::move(type)), m_volume(volume) {}

    double volume() const { return m_volume; }

    std::unique_ptr<Event> clone() const override { return std::make_unique<VolumeEvent>(type(), m_volume); }
    QString toString() const override {
        // Drops the last character of the base text and adds the bracket after the volume, so 0.5
        // ends in " volume=0.5]".
        return formatToString(QStringLiteral("VolumeEvent")).chopped(1) +
               QStringLiteral(" volume=%1]").arg(m_volume);
    }

private:
    double m_volume;
};
