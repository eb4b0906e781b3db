#include "platform/DisplayNode.h"

#include "platform/DisplayEvent.h"
#include "platform/Stage.h"

#include <QCursor>
#include <QGraphicsScene>

DisplayNode::DisplayNode(DisplayNode* parent) : QGraphicsObject(nullptr) {
    setFlag(ItemHasNoContents, true);
    if (parent)
        parent->addChild(this);
}

DisplayNode::~DisplayNode() = default;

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
    setTransform(QTransform::fromScale(m_scaleX, m_scaleY));
}

QRectF DisplayNode::contentBounds() const {
    return boundingRect() | childrenBoundingRect();
}

qreal DisplayNode::width() const {
    return contentBounds().width() * std::abs(m_scaleX);
}
qreal DisplayNode::height() const {
    return contentBounds().height() * std::abs(m_scaleY);
}

void DisplayNode::setWidth(qreal width) {
    const qreal own = contentBounds().width();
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
    if (index >= 0 && index < siblings.size() - 1 && siblings.at(index) != child)
        child->stackBefore(siblings.at(index));
}

void DisplayNode::removeChild(DisplayNode* child) {
    if (child && child->parentItem() == this)
        child->removeFromParent();
}

void DisplayNode::removeFromParent() {
    QGraphicsScene* owner = scene();
    setParentItem(nullptr);
    if (owner)
        owner->removeItem(this);
}

bool DisplayNode::containsNode(const DisplayNode* node) const {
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

void DisplayNode::setHandCursor(bool hand) {
    if (hand)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

QRectF DisplayNode::boundingRect() const {
    return {};
}

void DisplayNode::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

DisplayNode* DisplayNode::fromItem(QGraphicsItem* item) {
    return item ? dynamic_cast<DisplayNode*>(item->toGraphicsObject()) : nullptr;
}

QVariant DisplayNode::itemChange(GraphicsItemChange change, const QVariant& value) {
    if (change == ItemSceneHasChanged)
        notifyStageChange(Stage::ofScene(scene()) != nullptr);
    return QGraphicsObject::itemChange(change, value);
}

void DisplayNode::notifyStageChange(bool onStage) {
    if (onStage == m_onStage)
        return;
    m_onStage = onStage;
    dispatchEvent(DisplayEvent(onStage ? DisplayEvent::ADDED_TO_STAGE : DisplayEvent::REMOVED_FROM_STAGE));
}
