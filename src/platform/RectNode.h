#pragma once

#include "platform/DisplayNode.h"

#include <QColor>

// A plain filled rectangle with its top-left corner at the node's origin.
class RectNode : public DisplayNode {
    Q_OBJECT
public:
    RectNode(qreal width, qreal height, QColor color, DisplayNode* parent = nullptr);

    void setSize(qreal width, qreal height);
    void setColor(QColor color);
    QColor color() const { return m_color; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRectF m_rect;
    QColor m_color;
};
