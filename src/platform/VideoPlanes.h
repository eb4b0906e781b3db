#pragma once

#include "platform/EventDispatcher.h"
#include "platform/VideoPlaneEvent.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class Stage;
class VideoPlane;

// The video planes of a window (one here, made at the first request) and the window's report of
// whether it has any (VideoPlaneEvent AVAILABILITY), which comes through the event loop after each
// subscription.
class VideoPlanes : public QObject, public EventDispatcher {
    Q_OBJECT
public:
    // The window's planes; none without a window.
    static VideoPlanes* of(Stage* stage);

    QList<VideoPlane*> planes();

    using AvailabilityHandler = std::function<void(VideoPlaneEvent&)>;
    void watchAvailability(const void* receiver, AvailabilityHandler handler);
    void unwatchAvailability(const void* receiver);

private:
    explicit VideoPlanes(Stage* stage);
    ~VideoPlanes() override;
    void reportAvailability();

    Stage* m_stage;
    QPointer<VideoPlane> m_plane;
    bool m_reportQueued = false;
};
