/*
 * Fills one rectangle with one colour; setSize and setColor store the new value, then call
 * contentChanged.
 */
#include "platform/RectNode.h"

#include <QPainter>

RectNode::RectNode(qreal width, qreal height, QColor color, DisplayNode* parent)
    : DisplayNode(parent), m_rect(0, 0, width, height), m_color(color) {
    setFlag(ItemHasNoContents, false);
}

void RectNode::setSize(qreal width, qreal height) {
    // Must run before m_rect changes, because the scene still needs the old bounds to repaint the
    // area left.
    prepareGeometryChange();
    m_rect = QRectF(0, 0, width, height);
    contentChanged();
}

void RectNode::setColor(QColor color) {
    m_color = color;
    contentChanged();
}

QRectF RectNode::boundingRect() const {
    return m_rect;
}

void RectNode::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->fillRect(m_rect, m_color);
}
