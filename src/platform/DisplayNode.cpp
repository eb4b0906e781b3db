/*
 * Implements the display tree on top of Qt's graphics items. Changes to the tree or to a node's
 * look arrive through the setters and itemChange, which walk up the parents and invalidate each
 * kept bitmap that shows the node. Masks, tints and caching share one NodeEffect, which
 * updateEffect installs or removes from the node's current state. A mask and its masked node point
 * at each other, and both pointers are changed together. Dragging listens to the stage's pointer
 * moves until stopDrag.
 */
#include "platform/DisplayNode.h"

#include "platform/DisplayEvent.h"
#include "platform/NodeEffect.h"
#include "platform/PointerEvent.h"
#include "platform/Stage.h"
#include "platform/SubtreeRenderer.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QtMath>
#include <algorithm>

DisplayNode::DisplayNode(DisplayNode* parent) : QGraphicsObject(nullptr) {
    setFlag(ItemHasNoContents, true);
    // Moves are heard so that the bitmaps of the cached nodes holding this one follow them.
    setFlag(ItemSendsGeometryChanges, true);
    // With a parent already on the stage, addedToStage is dispatched here, before a subclass
    // constructor or the caller can subscribe; they can ask isOnStage instead.
    if (parent)
        parent->addChild(this);
}

DisplayNode::~DisplayNode() {
    stopDrag();
    releaseMask();
    if (m_maskedNode) {
        // The QPointer still sees this node while its destructor runs, so it is cleared by hand;
        // otherwise updateEffect would still count a mask.
        m_maskedNode->m_mask = nullptr;
        m_maskedNode->updateEffect();
    }
}

void DisplayNode::setScaleX(qreal scale) {
    m_scaleX = scale;
    applyScale();
}

void DisplayNode::setScaleY(qreal scale) {
    m_scaleY = scale;
    applyScale();
}

void DisplayNode::setScaleXY(qreal scale) {
    m_scaleX = m_scaleY = scale;
    applyScale();
}

void DisplayNode::applyScale() {
    // Replaces the item's whole transform, so a transform set on the node by other means is lost
    // at the next scale change.
    setTransform(QTransform::fromScale(m_scaleX, m_scaleY));
}

QRectF DisplayNode::contentBounds() const {
    return boundingRect() | childrenBoundingRect();
}

QRectF DisplayNode::visibleBounds() const {
    return shownBounds(Transparent::Counted);
}

QRectF DisplayNode::paintedBounds() const {
    return shownBounds(Transparent::LeftOut);
}

QRectF DisplayNode::shownBounds(Transparent transparent) const {
    QRectF bounds = boundingRect();
    for (QGraphicsItem* item : childItems()) {
        const DisplayNode* child = fromItem(item);
        // isVisible is also false under a hidden ancestor, so a node that is itself hidden reports
        // only its own boundingRect.
        if (!item->isVisible() || (child && child->isMask()) ||
            (transparent == Transparent::LeftOut && item->opacity() == 0))
            continue;
        QRectF part =
            child ? child->shownBounds(transparent) : item->boundingRect() | item->childrenBoundingRect();
        // The mask shape is in the child's coordinates, so the cut comes before the mapping to the
        // parent.
        if (child && child->mask())
            part &= child->maskShape().boundingRect();
        bounds |= item->mapRectToParent(part);
    }
    return bounds;
}

qreal DisplayNode::width() const {
    return contentBounds().width() * std::abs(m_scaleX);
}
qreal DisplayNode::height() const {
    return contentBounds().height() * std::abs(m_scaleY);
}

void DisplayNode::setWidth(qreal width) {
    const qreal own = contentBounds().width();
    // The measured width leaves the scale out, so calls do not build up: with content 50 wide,
    // setWidth(100) gives scale 2 and a following setWidth(25) gives 0.5. Empty content keeps its
    // scale, which also avoids dividing by zero.
    if (own > 0)
        setScaleX(width / own);
}

void DisplayNode::setHeight(qreal height) {
    const qreal own = contentBounds().height();
    if (own > 0)
        setScaleY(height / own);
}

void DisplayNode::addChild(DisplayNode* child) {
    if (!child || child == this)
        return;
    if (child->parentItem() == this) {
        // Already a child: bring it to the top, as re-adding does.
        const auto siblings = childItems();
        // Putting each sibling beneath the child in turn keeps the siblings' order among
        // themselves.
        if (siblings.last() != child)
            for (auto* sibling : siblings)
                if (sibling != child)
                    sibling->stackBefore(child);
        return;
    }
    child->setParentItem(this);
}

void DisplayNode::addChildAt(DisplayNode* child, int index) {
    addChild(child);
    const auto siblings = childItems();
    // The child is on top by now and moves down from there: D added at 1 to A, B, C makes A, B, C,
    // D, then A, D, B, C. An index out of range leaves it on top.
    if (index >= 0 && index < siblings.size() - 1 && siblings.at(index) != child)
        child->stackBefore(siblings.at(index));
}

void DisplayNode::removeChild(DisplayNode* child) {
    if (child && child->parentItem() == this)
        child->removeFromParent();
}

void DisplayNode::removeFromParent() {
    QGraphicsScene* owner = scene();
    // Clearing the parent alone would leave the node in the scene as a top-level item. After
    // removeItem the scene no longer owns it, so the caller does.
    setParentItem(nullptr);
    if (owner)
        owner->removeItem(this);
}

bool DisplayNode::containsNode(const DisplayNode* node) const {
    // Starts at the node itself, so a node contains itself; null gives false.
    for (auto* item = static_cast<const QGraphicsItem*>(node); item; item = item->parentItem())
        if (item == this)
            return true;
    return false;
}

int DisplayNode::numChildren() const {
    return childItems().size();
}

DisplayNode* DisplayNode::childAt(int index) const {
    const auto children = childItems();
    return index >= 0 && index < children.size() ? fromItem(children.at(index)) : nullptr;
}

DisplayNode* DisplayNode::childByName(const QString& name) const {
    for (auto* item : childItems())
        if (auto* node = fromItem(item); node && node->name() == name)
            return node;
    return nullptr;
}

int DisplayNode::childIndex(const DisplayNode* child) const {
    return childItems().indexOf(const_cast<DisplayNode*>(child));
}

DisplayNode* DisplayNode::parentNode() const {
    return fromItem(parentItem());
}

bool DisplayNode::isOnStage() const {
    return m_onStage;
}

Stage* DisplayNode::stage() const {
    return m_onStage ? Stage::ofScene(scene()) : nullptr;
}

void DisplayNode::setMask(DisplayNode* mask) {
    if (mask == m_mask || mask == this)
        return;
    releaseMask();
    if (mask) {
        // Taken from the node it served before, since m_maskedNode can name only one.
        if (mask->m_maskedNode)
            mask->m_maskedNode->setMask(nullptr);
        mask->m_maskedNode = this;
        mask->updateEffect();
    }
    m_mask = mask;
    updateEffect();
}

void DisplayNode::releaseMask() {
    if (!m_mask)
        return;
    DisplayNode* old = m_mask;
    // Both pointers are cleared before updateEffect, so the old mask no longer counts as one and
    // can drop its effect.
    m_mask = nullptr;
    old->m_maskedNode = nullptr;
    old->updateEffect();
}

namespace {
void addDrawnArea(const QGraphicsItem* item, const QGraphicsItem* target, QPainterPath& area) {
    if (!(item->flags() & QGraphicsItem::ItemHasNoContents)) {
        const QPainterPath shape = item->itemTransform(target).map(item->shape());
        area = area.isEmpty() ? shape : area.united(shape);
    }
    // Visibility is asked relative to the direct parent, so a mask under a hidden ancestor still
    // yields its area. Items without contents add nothing themselves, but their children are still
    // visited.
    for (auto* child : item->childItems())
        if (child->isVisibleTo(item))
            addDrawnArea(child, target, area);
}
} // namespace

QPainterPath DisplayNode::maskShape() const {
    QPainterPath area;
    if (m_mask)
        addDrawnArea(m_mask, this, area);
    return area;
}

void DisplayNode::setTint(QColor color, qreal amount) {
    m_tint = color;
    m_tintAmount = std::clamp(amount, 0.0, 1.0);
    updateEffect();
}

void DisplayNode::clearTint() {
    m_tint = QColor();
    updateEffect();
}

void DisplayNode::setCacheAsBitmap(bool cache, QColor backdrop) {
    m_cacheAsBitmap = cache;
    m_cacheBackdrop = cache ? backdrop : QColor();
    updateEffect();
}

void DisplayNode::updateEffect() {
    const bool needed = isMask() || m_mask || m_tint.isValid() || m_cacheAsBitmap;
    // An effect of another class casts to null: it is replaced, and deleted by Qt, when a
    // NodeEffect is needed, and left alone otherwise.
    auto* effect = qobject_cast<NodeEffect*>(graphicsEffect());
    if (needed && !effect)
        setGraphicsEffect(new NodeEffect(this));
    else if (!needed && effect)
        setGraphicsEffect(nullptr);
    else if (effect)
        effect->update();
    invalidateBitmaps(parentItem());
}

QImage DisplayNode::drawToImage(qreal scale) const {
    return snapshot(const_cast<DisplayNode*>(this), contentBounds(), scale);
}

QImage DisplayNode::snapshot(DisplayNode* node, QRectF sourceRect, qreal scale) {
    if (!node || sourceRect.isEmpty() || scale <= 0)
        return {};
    // Rounded up so that a partly covered last pixel is kept: 10.2 units at scale 2 need 21
    // pixels.
    const QSizeF size = sourceRect.size() * scale;
    QImage image(qCeil(size.width()), qCeil(size.height()), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    // Set after the scale, so it counts in source units: with a top-left of (-5, -5) and scale 2,
    // that corner lands on pixel (0, 0).
    painter.translate(-sourceRect.topLeft());
    SubtreeRenderer::render(&painter, node);
    return image;
}

void DisplayNode::startDrag(QRectF bounds, bool lockCenter) {
    Stage* onStage = stage();
    if (!onStage)
        return;
    stopDrag();
    m_dragStage = onStage;
    // Normalized because std::clamp needs its lower limit not to exceed the upper one.
    m_dragBounds = bounds.normalized();
    const QPointF pointer = inParent(onStage->pointerPosition());
    // A node at (100, 50) grabbed at (110, 55) keeps the offset (-10, -5); a pointer at (130, 55)
    // then puts it at (120, 50), before clamping.
    m_dragOffset = lockCenter ? QPointF() : pos() - pointer;
    if (lockCenter)
        setPos(clampedToDragBounds(pointer));
    onStage->addEventListener(PointerEvent::MOUSE_MOVE, this, &DisplayNode::followPointer);
}

void DisplayNode::stopDrag() {
    if (m_dragStage)
        m_dragStage->removeEventListener(PointerEvent::MOUSE_MOVE, this, &DisplayNode::followPointer);
    m_dragStage = nullptr;
}

void DisplayNode::followPointer(PointerEvent& event) {
    // Off the stage the node stays put, but the drag is not ended: it follows again once it is
    // back.
    if (isOnStage())
        setPos(clampedToDragBounds(inParent(event.stagePos()) + m_dragOffset));
}

QPointF DisplayNode::inParent(QPointF stagePos) const {
    // Mapped anew at each move, so a parent that moves or scales during the drag is allowed for.
    return parentItem() ? parentItem()->mapFromScene(stagePos) : stagePos;
}

QPointF DisplayNode::clampedToDragBounds(QPointF pos) const {
    return {std::clamp(pos.x(), m_dragBounds.left(), m_dragBounds.right()),
            std::clamp(pos.y(), m_dragBounds.top(), m_dragBounds.bottom())};
}

QRectF DisplayNode::boundingRect() const {
    return {};
}

void DisplayNode::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

DisplayNode* DisplayNode::fromItem(QGraphicsItem* item) {
    return item ? dynamic_cast<DisplayNode*>(item->toGraphicsObject()) : nullptr;
}

QVariant DisplayNode::itemChange(GraphicsItemChange change, const QVariant& value) {
    switch (change) {
    case ItemSceneHasChanged:
        notifyStageChange(Stage::ofScene(scene()) != nullptr);
        break;
    case ItemChildAddedChange:
    case ItemChildRemovedChange:
        // Starts at this node, since its own bitmap shows its children; the changes below start at
        // the parent.
        invalidateBitmaps(this);
        break;
    case ItemPositionHasChanged:
    case ItemTransformHasChanged:
    case ItemRotationHasChanged:
    case ItemScaleHasChanged:
    case ItemVisibleHasChanged:
    case ItemOpacityHasChanged:
    case ItemZValueHasChanged:
        // The node's own bitmap holds none of these; what holds the node, or what its mask clips, does.
        invalidateBitmaps(parentItem());
        if (m_maskedNode)
            invalidateBitmaps(m_maskedNode->parentItem());
        break;
    default:
        break;
    }
    return QGraphicsObject::itemChange(change, value);
}

void DisplayNode::contentChanged() {
    update();
    invalidateBitmaps(this);
}

void DisplayNode::invalidateBitmaps(QGraphicsItem* node) {
    // Goes on to the root, past nodes without an effect, because cached nodes may be nested.
    for (; node; node = node->parentItem())
        if (auto* effect = qobject_cast<NodeEffect*>(node->graphicsEffect()))
            effect->invalidateBitmap();
}

void DisplayNode::notifyStageChange(bool onStage) {
    // Moves within the stage raise nothing. The flag is set before the dispatch, so listeners
    // asking isOnStage get the new state.
    if (onStage == m_onStage)
        return;
    m_onStage = onStage;
    dispatchEvent(DisplayEvent(onStage ? DisplayEvent::ADDED_TO_STAGE : DisplayEvent::REMOVED_FROM_STAGE));
}
