#pragma once

#include "platform/EventDispatcher.h"

#include <QColor>
#include <QGraphicsObject>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>

class PointerEvent;
class Stage;

// A node of the display tree: position, scale, alpha, visibility and ordered children, with
// "addedToStage"/"removedFromStage" notifications and pointer notifications that bubble to the
// nodes that contain it. A plain node draws nothing; subclasses draw. Masks, tints and bitmap caching
// are drawn through the node's graphics effect: a node that uses them takes no other effect.
class DisplayNode : public QGraphicsObject, public EventDispatcher {
    Q_OBJECT
    Q_PROPERTY(qreal alpha READ alpha WRITE setAlpha)
    Q_PROPERTY(qreal scaleX READ scaleX WRITE setScaleX)
    Q_PROPERTY(qreal scaleY READ scaleY WRITE setScaleY)
    Q_PROPERTY(qreal width READ width WRITE setWidth)
    Q_PROPERTY(qreal height READ height WRITE setHeight)

public:
    explicit DisplayNode(DisplayNode* parent = nullptr);
    ~DisplayNode() override;

    QString name() const { return objectName(); }
    void setName(const QString& name) { setObjectName(name); }

    qreal alpha() const { return opacity(); }
    void setAlpha(qreal alpha) { setOpacity(alpha); }
    qreal scaleX() const { return m_scaleX; }
    qreal scaleY() const { return m_scaleY; }
    void setScaleX(qreal scale);
    void setScaleY(qreal scale);
    void setScaleXY(qreal scale);

    // Size of what the node shows, in its parent's units (scale included).
    qreal width() const;
    qreal height() const;
    void setWidth(qreal width);
    void setHeight(qreal height);
    // What the node and its children show, in its own units.
    QRectF contentBounds() const;
    // The part of contentBounds that is drawn: hidden children and masks left out, and each masked
    // child's part cut to its mask (the node's own mask is not applied).
    QRectF visibleBounds() const;
    // The part of visibleBounds that is painted: children drawn wholly transparent left out too.
    QRectF paintedBounds() const;

    // Children, bottom first. Adding a child that has a parent moves it; adding puts it on top.
    void addChild(DisplayNode* child);
    void addChildAt(DisplayNode* child, int index);
    void removeChild(DisplayNode* child);
    void removeFromParent();
    bool containsNode(const DisplayNode* node) const;
    int numChildren() const;
    DisplayNode* childAt(int index) const;
    DisplayNode* childByName(const QString& name) const;
    int childIndex(const DisplayNode* child) const;
    DisplayNode* parentNode() const;

    // Connected to the window's root node.
    bool isOnStage() const;
    Stage* stage() const;

    // Pointer: whether the node itself takes the pointer, and whether its children do.
    bool mouseEnabled() const { return m_mouseEnabled; }
    void setMouseEnabled(bool enabled) { m_mouseEnabled = enabled; }
    bool mouseChildren() const { return m_mouseChildren; }
    void setMouseChildren(bool enabled) { m_mouseChildren = enabled; }
    // The pointing hand shows while the pointer is over the node or its children.
    void setHandCursor(bool hand) { m_handCursor = hand; }
    bool handCursor() const { return m_handCursor; }

    // Mask: the node and its children show, and take the pointer, only where the mask draws (its
    // shapes and those of its visible children, mapped into this node). The mask may be anywhere in
    // the tree, typically a sibling or a child; it is not drawn, takes no pointer, and may move or
    // change size later (for the window to follow, it stays visible at an alpha above 0). A node masks
    // one node at a time: setting it as another's mask releases the first.
    void setMask(DisplayNode* mask);
    DisplayNode* mask() const { return m_mask; }
    // Whether the node is another node's mask.
    bool isMask() const { return !m_maskedNode.isNull(); }
    // The mask's drawn area in this node's coordinates; empty without a mask.
    QPainterPath maskShape() const;

    // Tint: every visible pixel of the node and its children in color mixed over the picture by
    // amount (1: the flat colour, 0.4: 40 % of it), keeping each pixel's alpha.
    void setTint(QColor color, qreal amount = 1.0);
    void clearTint();
    QColor tint() const { return m_tint; }
    qreal tintAmount() const { return m_tintAmount; }

    // Bitmap caching: the node and its children are drawn once into a bitmap at the window's
    // resolution, which is shown, wherever the node moves, until something in them changes or the
    // node is scaled. backdrop, where valid, is the one opaque colour that lies under the node's drawn
    // part wherever it is shown: the bitmap, of that part only, starts filled with it, so that text is
    // blended onto opaque pixels as it is in the window.
    void setCacheAsBitmap(bool cache, QColor backdrop = {});
    bool cacheAsBitmap() const { return m_cacheAsBitmap; }
    QColor cacheBackdrop() const { return m_cacheBackdrop; }

    // The node and its children drawn into a transparent premultiplied ARGB32 image of their content
    // bounds, at scale pixels a unit: pixel (0, 0) is contentBounds().topLeft(). The node's own
    // position, scale, alpha and visibility are not applied; its mask and tint are. Works off the stage.
    // A null image when there is nothing to draw.
    QImage drawToImage(qreal scale = 1.0) const;
    // sourceRect, in node's coordinates, of node drawn as drawToImage draws it.
    static QImage snapshot(DisplayNode* node, QRectF sourceRect, qreal scale = 1.0);

    // Dragging: until stopDrag, the node follows the pointer moves the stage hears, keeping the offset
    // it had from the pointer (or, with lockCenter, with its origin on the pointer), its position
    // clamped to bounds (in the parent's coordinates). Only a node on the stage can be dragged.
    void startDrag(QRectF bounds, bool lockCenter = false);
    void stopDrag();
    bool isDragging() const { return !m_dragStage.isNull(); }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    static DisplayNode* fromItem(QGraphicsItem* item);

protected:
    EventDispatcher* parentDispatcher() const override { return parentNode(); }
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    // What a subclass calls when what it draws changes: the node is drawn again, and so are the
    // bitmaps of the cached nodes that hold it.
    void contentChanged();

private:
    enum class Transparent { Counted, LeftOut };
    QRectF shownBounds(Transparent transparent) const;
    // The kept bitmaps of node and the nodes that hold it are made again at their next paint.
    static void invalidateBitmaps(QGraphicsItem* node);
    void applyScale();
    void notifyStageChange(bool onStage);
    void releaseMask();
    void updateEffect();
    void followPointer(PointerEvent& event);
    QPointF inParent(QPointF stagePos) const;
    QPointF clampedToDragBounds(QPointF pos) const;

    qreal m_scaleX = 1;
    qreal m_scaleY = 1;
    bool m_mouseEnabled = true;
    bool m_mouseChildren = true;
    bool m_onStage = false;
    bool m_handCursor = false;
    QPointer<DisplayNode> m_mask;
    QPointer<DisplayNode> m_maskedNode;
    QColor m_tint;
    qreal m_tintAmount = 1;
    bool m_cacheAsBitmap = false;
    QColor m_cacheBackdrop;
    QPointer<Stage> m_dragStage;
    QRectF m_dragBounds;
    QPointF m_dragOffset;
};
