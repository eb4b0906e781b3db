#pragma once

#include "platform/EventDispatcher.h"

#include <QObject>

// The device's sound volume, 0 to 1, shared by all players. Once registered, every change is
// reported as a VolumeEvent::VOLUME_CHANGED through the event loop. The desktop has no device
// volume: isSupported is false and the volume is only kept here.
class DeviceVolume : public QObject, public EventDispatcher {
    Q_OBJECT
public:
    static DeviceVolume& instance();

    bool isSupported() const { return m_supported; }
    // A device build's volume service says it is there; tests stand in for a device with it.
    void setSupported(bool supported) { m_supported = supported; }
    double volume() const { return m_volume; }
    // Held to 0..1; a value that is not a number is ignored.
    void setVolume(double volume);
    void registerForChanges() { m_registered = true; }

private:
    DeviceVolume() = default;

    bool m_supported = false;
    double m_volume = 1;
    bool m_registered = false;
};
