#include "platform/VideoPlane.h"

#include "platform/VideoNode.h"
#include "platform/VideoPlaneEvent.h"
#include "platform/VideoStream.h"

#include <QMetaObject>

namespace {
// Beneath the window's root node and everything in it.
constexpr qreal BENEATH_DISPLAY = -1;
} // namespace

VideoPlane::VideoPlane() : m_video(new VideoNode(this)) {
    setZValue(BENEATH_DISPLAY);
    setMouseEnabled(false);
    setMouseChildren(false);
    m_video->setSize(0, 0);
}

void VideoPlane::setViewPort(const QRectF& rect) {
    m_viewPort = rect;
    setPos(rect.topLeft());
    m_video->setSize(rect.width(), rect.height());
}

void VideoPlane::attachStream(VideoStream* stream) {
    m_video->attachStream(stream);
    if (!stream)
        return;
    // Only the report of the latest attachment comes, and only while that stream is attached.
    const quint64 attachment = ++m_attachments;
    QPointer<VideoStream> attached(stream);
    QMetaObject::invokeMethod(
        this,
        [this, attachment, attached] {
            if (attachment == m_attachments && attached && m_video->stream() == attached)
                dispatchEvent(VideoPlaneEvent(VideoPlaneEvent::RENDER_STATE, SOFTWARE));
        },
        Qt::QueuedConnection);
}

VideoStream* VideoPlane::stream() const {
    return m_video->stream();
}
