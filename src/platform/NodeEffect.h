#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QPixmap>

class DisplayNode;

// How the scene draws a display node that is masked, tinted, kept as a bitmap or used as a mask. A mask
// draws nothing. A masked node is clipped to its mask's shape as it is at each paint. A tinted or cached
// node is drawn from the scene's bitmap of its subtree, which the scene keeps until something in the
// subtree changes or is scaled.
class NodeEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit NodeEffect(DisplayNode* node);

    // Paints every visible pixel of the device in color mixed over it by amount, keeping its alpha.
    static void tint(QPaintDevice* device, QColor color, qreal amount);

protected:
    void draw(QPainter* painter) override;

private:
    void drawAsBitmap(QPainter* painter);
    const QPixmap& tinted(const QPixmap& source);

    DisplayNode* m_node;
    QPixmap m_tinted;
    qint64 m_tintedSource = 0;
    QColor m_tintedColor;
    qreal m_tintedAmount = 0;
};
