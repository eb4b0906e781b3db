#pragma once

#include "platform/DisplayNode.h"

#include <QPointer>

class VideoNode;
class VideoStream;

// A video plane beneath all the window's display content, placed by a view-port rectangle in window
// coordinates. After a stream is attached it reports its render state (VideoPlaneEvent RENDER_STATE)
// through the event loop. Made by VideoPlanes, one for each window.
class VideoPlane : public DisplayNode {
    Q_OBJECT
public:
    static inline const QString SOFTWARE = QStringLiteral("software");

    void setViewPort(const QRectF& rect);
    QRectF viewPort() const { return m_viewPort; }

    // Another stream, or none, replaces the attached one.
    void attachStream(VideoStream* stream);
    VideoStream* stream() const;

private:
    friend class VideoPlanes;
    VideoPlane();

    VideoNode* m_video;
    QRectF m_viewPort;
    quint64 m_attachments = 0;
};
