#pragma once

class DisplayNode;
class QGraphicsItem;
class QPainter;

// Draws a display node and its children with a painter as the scene draws them (stacking order,
// positions, scales, alpha, visibility, clipping, masks and tints), without needing a scene, so that
// nodes off the stage can be drawn too. Effects other than the display nodes' own are not applied.
class SubtreeRenderer {
public:
    // Draws node in the painter's current coordinates. The node's own position, scale, alpha and
    // visibility are not applied (nor, for a mask, its not being drawn); its mask and tint are.
    static void render(QPainter* painter, DisplayNode* node);
    // The same without the node's own mask and tint.
    static void renderContents(QPainter* painter, DisplayNode* node);

private:
    static void drawWithEffects(QPainter* painter, QGraphicsItem* item);
    static void drawContents(QPainter* painter, QGraphicsItem* item);
    static void drawOwnContent(QPainter* painter, QGraphicsItem* item);
    static void drawChild(QPainter* painter, QGraphicsItem* parent, QGraphicsItem* child);
    static void drawTinted(QPainter* painter, QGraphicsItem* item, const DisplayNode* node);
};
