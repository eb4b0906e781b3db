#pragma once

#include "platform/EventDispatcher.h"

#include <QGraphicsObject>
#include <QRectF>

class Stage;

// A node of the display tree: position, scale, alpha, visibility and ordered children, with
// "addedToStage"/"removedFromStage" notifications and pointer notifications that bubble to the
// nodes that contain it. A plain node draws nothing; subclasses draw.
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
    void setHandCursor(bool hand);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    static DisplayNode* fromItem(QGraphicsItem* item);

protected:
    EventDispatcher* parentDispatcher() const override { return parentNode(); }
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void applyScale();
    void notifyStageChange(bool onStage);

    qreal m_scaleX = 1;
    qreal m_scaleY = 1;
    bool m_mouseEnabled = true;
    bool m_mouseChildren = true;
    bool m_onStage = false;
};
