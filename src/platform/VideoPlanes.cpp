/*
 * Keeps one VideoPlanes for each stage, found through a shared hash and owned by the stage. The
 * plane is made on demand, and availability is reported from the event loop.
 */
#include "platform/VideoPlanes.h"

#include "platform/Stage.h"
#include "platform/VideoPlane.h"

#include <QGraphicsScene>
#include <QHash>
#include <QMetaObject>

namespace {
QHash<const Stage*, VideoPlanes*>& planesByStage() {
    static QHash<const Stage*, VideoPlanes*> planes;
    return planes;
}
} // namespace

VideoPlanes* VideoPlanes::of(Stage* stage) {
    if (!stage)
        return nullptr;
    // The reference points into the hash, so the constructor called below must not touch the hash.
    VideoPlanes*& planes = planesByStage()[stage];
    if (!planes)
        planes = new VideoPlanes(stage);
    return planes;
}

VideoPlanes::VideoPlanes(Stage* stage) : QObject(stage), m_stage(stage) {}

VideoPlanes::~VideoPlanes() {
    // Without this, a later stage at the same address would find a dangling entry.
    planesByStage().remove(m_stage);
}

QList<VideoPlane*> VideoPlanes::planes() {
    // The pointer turns null if the plane is deleted elsewhere, and the next request makes a new
    // one.
    if (!m_plane) {
        m_plane = new VideoPlane();
        m_stage->scene()->addItem(m_plane);
    }
    return {m_plane.data()};
}

void VideoPlanes::watchAvailability(const void* receiver, AvailabilityHandler handler) {
    addEventListener(VideoPlaneEvent::AVAILABILITY, receiver, [handler = std::move(handler)](Event& event) {
        handler(static_cast<VideoPlaneEvent&>(event));
    });
    // Subscriptions made before the report runs share it; it reaches earlier subscribers again
    // too.
    if (m_reportQueued)
        return;
    m_reportQueued = true;
    QMetaObject::invokeMethod(this, &VideoPlanes::reportAvailability, Qt::QueuedConnection);
}

void VideoPlanes::unwatchAvailability(const void* receiver) {
    removeEventListener(VideoPlaneEvent::AVAILABILITY, receiver);
}

void VideoPlanes::reportAvailability() {
    // Cleared before dispatching, so a handler that subscribes gets a report of its own.
    m_reportQueued = false;
    const bool available = !planes().isEmpty();
    dispatchEvent(VideoPlaneEvent(VideoPlaneEvent::AVAILABILITY,
                                  available ? QStringLiteral("available") : QStringLiteral("unavailable")));
}
