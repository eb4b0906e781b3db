#pragma once

#include "platform/KeptBitmap.h"

#include <QColor>
#include <QGraphicsEffect>
#include <QPixmap>

class DisplayNode;

// How the scene draws a display node that is masked, tinted, kept as a bitmap or used as a mask. A mask
// draws nothing. A masked node is clipped to its mask's shape as it is at each paint. A tinted or cached
// node is drawn from a bitmap of its subtree that the effect keeps, made at the scale it is drawn at,
// until the subtree reports a change (DisplayNode does) or the node is drawn at another scale.
class NodeEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit NodeEffect(DisplayNode* node);

    // Paints every visible pixel of the device in color mixed over it by amount, keeping its alpha.
    static void tint(QPaintDevice* device, QColor color, qreal amount);
    // Something in the subtree changed: the kept bitmap is made again at the next paint.
    void invalidateBitmap() { m_bitmap.clear(); }

protected:
    void draw(QPainter* painter) override;

private:
    bool isExposed(const QPainter* painter) const;
    bool isDrawnAsBitmap() const;
    QColor bitmapBackdrop() const;
    QRectF bitmapBounds() const;
    static QRect paintedArea(const QPainter* painter);
    void drawAsBitmap(QPainter* painter);
    void drawFromTheScene(QPainter* painter);
    const QPixmap& tinted(const QPixmap& source);

    DisplayNode* m_node;
    KeptBitmap m_bitmap;
    QPixmap m_tinted;
    qint64 m_tintedSource = 0;
    QColor m_tintedColor;
    qreal m_tintedAmount = 0;
};
