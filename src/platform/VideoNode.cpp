/*
 * Paints the latest frame of an attached stream into a rectangle. The node tells the stream which
 * pixel size to draw at, and each frameChanged asks for a repaint that fetches the frame.
 */
#include "platform/VideoNode.h"

#include "platform/VideoStream.h"

#include <QPainter>

VideoNode::VideoNode(DisplayNode* parent) : DisplayNode(parent) {
    // Qt does not call paint for an item that has this flag set.
    setFlag(ItemHasNoContents, false);
}

VideoNode::~VideoNode() {
    detachStream();
}

void VideoNode::attachStream(VideoStream* stream) {
    if (m_stream == stream)
        return;
    detachStream();
    m_stream = stream;
    if (m_stream) {
        connect(m_stream, &VideoStream::frameChanged, this, &VideoNode::onFrameChanged);
        updateFrameSize();
    }
    contentChanged();
}

void VideoNode::detachStream() {
    if (!m_stream)
        return;
    disconnect(m_stream, nullptr, this, nullptr);
    // An empty size tells the old stream that no view shows it.
    m_stream->setFrameSize({});
    m_stream = nullptr;
}

void VideoNode::setSize(qreal width, qreal height) {
    // Must come before m_rect changes, because the scene still relies on the old boundingRect.
    prepareGeometryChange();
    m_rect = QRectF(0, 0, std::max<qreal>(width, 0), std::max<qreal>(height, 0));
    contentChanged();
    updateFrameSize();
}

void VideoNode::clear() {
    // Only the next frame lifts this; attaching another stream does not.
    m_cleared = true;
    contentChanged();
}

void VideoNode::onFrameChanged() {
    m_cleared = false;
    contentChanged();
}

// The stream draws its frames at the size they take in the window, so painting them is a copy.
void VideoNode::updateFrameSize() {
    // A 320 by 240 rectangle in a scene scaled by 2 asks for 640 by 480 frames.
    if (m_stream)
        m_stream->setFrameSize(sceneTransform().mapRect(m_rect).size().toSize());
}

QVariant VideoNode::itemChange(GraphicsItemChange change, const QVariant& value) {
    if (change == ItemTransformHasChanged || change == ItemParentHasChanged)
        updateFrameSize();
    return DisplayNode::itemChange(change, value);
}

QRectF VideoNode::boundingRect() const {
    return m_rect;
}

void VideoNode::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (m_cleared || !m_stream)
        return;
    const QImage frame = m_stream->frame();
    if (!frame.isNull())
        painter->drawImage(m_rect, frame);
}
