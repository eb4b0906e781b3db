#pragma once

#include "platform/DisplayNode.h"

#include <QImage>

// A picture at its natural size, its top-left corner at the node's origin, drawn smoothed when scaled.
class BitmapNode : public DisplayNode {
    Q_OBJECT
public:
    explicit BitmapNode(QImage image = {}, DisplayNode* parent = nullptr);

    const QImage& image() const { return m_image; }
    void setImage(QImage image);
    // Releases the pixels; the node then shows nothing.
    void clear() { setImage({}); }

    bool smoothing() const { return m_smoothing; }
    void setSmoothing(bool smoothing);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QImage m_image;
    bool m_smoothing = true;
};
