/*
 * Draws one image at the node's origin; a new image or smoothing setting ends in contentChanged,
 * so bitmaps kept by containing nodes are made again.
 */
#include "platform/BitmapNode.h"

#include <QPainter>

BitmapNode::BitmapNode(QImage image, DisplayNode* parent) : DisplayNode(parent), m_image(std::move(image)) {
    setFlag(ItemHasNoContents, false);
}

void BitmapNode::setImage(QImage image) {
    // Comes before the assignment: boundingRect takes its size from m_image, and the scene must
    // note the old rectangle first.
    prepareGeometryChange();
    m_image = std::move(image);
    contentChanged();
}

void BitmapNode::setSmoothing(bool smoothing) {
    m_smoothing = smoothing;
    contentChanged();
}

QRectF BitmapNode::boundingRect() const {
    return QRectF(QPointF(0, 0), m_image.size());
}

void BitmapNode::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, m_smoothing);
    painter->drawImage(QPointF(0, 0), m_image);
}
