/*
 * Paints a branch of a scene graph by hand, with the painter carrying the inherited transform,
 * opacity and clip down the recursion. A child passes through drawChild(), which places it in its
 * parent, then drawWithEffects(), which applies its mask and tint, then drawContents(), which
 * paints it between its own children. A tinted branch takes a detour through an offscreen image.
 * The two public calls save and restore the painter, so the caller's state is kept.
 */
#include "platform/SubtreeRenderer.h"

#include "platform/DisplayNode.h"
#include "platform/NodeEffect.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

void SubtreeRenderer::render(QPainter* painter, DisplayNode* node) {
    painter->save();
    drawWithEffects(painter, node);
    painter->restore();
}

void SubtreeRenderer::renderContents(QPainter* painter, DisplayNode* node) {
    painter->save();
    drawContents(painter, node);
    painter->restore();
}

void SubtreeRenderer::drawWithEffects(QPainter* painter, QGraphicsItem* item) {
    const DisplayNode* node = DisplayNode::fromItem(item);
    // The clip is set before the tint branch, so it also cuts the finished tint layer when that is
    // drawn through this painter.
    if (node && node->mask())
        painter->setClipPath(node->maskShape(), Qt::IntersectClip);
    if (node && node->tint().isValid())
        drawTinted(painter, item, node);
    else
        drawContents(painter, item);
}

void SubtreeRenderer::drawContents(QPainter* painter, QGraphicsItem* item) {
    const auto children = item->childItems();
    qsizetype i = 0;
    // childItems() comes in stacking order with the children behind the parent first, so one index
    // splits the list around the parent's own painting.
    for (; i < children.size() && children.at(i)->flags() & QGraphicsItem::ItemStacksBehindParent; ++i)
        drawChild(painter, item, children.at(i));
    if (!(item->flags() & QGraphicsItem::ItemHasNoContents))
        drawOwnContent(painter, item);
    for (; i < children.size(); ++i)
        drawChild(painter, item, children.at(i));
}

void SubtreeRenderer::drawOwnContent(QPainter* painter, QGraphicsItem* item) {
    QStyleOptionGraphicsItem option;
    option.exposedRect = item->boundingRect();
    option.rect = option.exposedRect.toAlignedRect();
    option.state = item->isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
    painter->save();
    if (item->flags() & QGraphicsItem::ItemClipsToShape)
        painter->setClipPath(item->shape(), Qt::IntersectClip);
    item->paint(painter, &option, nullptr);
    painter->restore();
}

void SubtreeRenderer::drawChild(QPainter* painter, QGraphicsItem* parent, QGraphicsItem* child) {
    const DisplayNode* node = DisplayNode::fromItem(child);
    if (!child->isVisibleTo(parent) || qFuzzyIsNull(child->opacity()) || (node && node->isMask()))
        return;
    painter->save();
    if (parent->flags() & QGraphicsItem::ItemClipsChildrenToShape)
        painter->setClipPath(parent->shape(), Qt::IntersectClip);
    painter->setTransform(child->itemTransform(parent), true);
    painter->setOpacity(painter->opacity() * child->opacity());
    drawWithEffects(painter, child);
    painter->restore();
}

// Like the scene, the subtree is drawn at the device's resolution into a layer that is then tinted.
void SubtreeRenderer::drawTinted(QPainter* painter, QGraphicsItem* item, const DisplayNode* node) {
    const QRectF bounds = item->boundingRect() | item->childrenBoundingRect();
    const QRect device(0, 0, painter->device()->width(), painter->device()->height());
    const QRect area = painter->worldTransform().mapRect(bounds).toAlignedRect() & device;
    if (area.isEmpty())
        return;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter->renderHints());
        // The layer's pixel (0, 0) stands for area's top left corner: with area starting at (40,
        // 25), device point (50, 30) lands on (10, 5). This painter starts at full opacity; the
        // outer one's opacity is applied once, when the layer is drawn.
        layerPainter.setTransform(painter->worldTransform() *
                                  QTransform::fromTranslate(-area.x(), -area.y()));
        drawContents(&layerPainter, item);
    }
    NodeEffect::tint(&layer, node->tint(), node->tintAmount());
    painter->save();
    // area is already in device pixels, so a transform left in place would be applied twice. The
    // clip stays in force.
    painter->resetTransform();
    painter->drawImage(area.topLeft(), layer);
    painter->restore();
}
