/*
 * Keeps one volume for the whole process and announces real changes through the event loop.
 */
#include "platform/DeviceVolume.h"

#include "platform/VolumeEvent.h"

#include <algorithm>
#include <cmath>

DeviceVolume& DeviceVolume::instance() {
    static DeviceVolume volume;
    return volume;
}

void DeviceVolume::setVolume(double volume) {
    if (std::isnan(volume))
        return;
    volume = std::clamp(volume, 0.0, 1.0);
    if (volume == m_volume)
        return;
    m_volume = volume;
    // Queued, so setVolume returns before listeners run; each event carries its own copy of the
    // value.
    if (m_registered)
        QMetaObject::invokeMethod(
            this, [this, volume] { dispatchEvent(VolumeEvent(VolumeEvent::VOLUME_CHANGED, volume)); },
            Qt::QueuedConnection);
}
