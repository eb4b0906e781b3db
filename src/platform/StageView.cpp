#include "platform/StageView.h"

#include "platform/DisplayNode.h"
#include "platform/Stage.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <algorithm>

StageView::StageView(Stage* stage, QGraphicsScene* scene) : QGraphicsView(scene), m_stage(stage) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setMouseTracking(true);
    setBackgroundBrush(Qt::black);
    // The background brush covers the whole window, and the viewport the whole view: the fills of the
    // viewport and of the view under it would be wasted.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_stage->pointerPress(event->position());
}

void StageView::mouseMoveEvent(QMouseEvent* event) {
    m_stage->pointerMove(event->position());
    // Qt's own items under the pointer still hear the move (hover).
    QGraphicsView::mouseMoveEvent(event);
}

void StageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_stage->pointerRelease(event->position());
}

void StageView::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void StageView::leaveEvent(QEvent* event) {
    m_stage->pointerLeave();
    QGraphicsView::leaveEvent(event);
}

void StageView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    m_stage->onViewResized(event->size());
}

void StageView::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void StageView::changeEvent(QEvent* event) {
    QGraphicsView::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            m_stage->activate();
        else
            m_stage->deactivate();
    }
}

// Under a node that fills the whole area with opaque colour, the background would be painted over.
void StageView::drawBackground(QPainter* painter, const QRectF& rect) {
    if (!isCoveredByOpaqueNode(viewportTransform().mapRect(rect).toAlignedRect(), m_stage->root()))
        QGraphicsView::drawBackground(painter, rect);
}

// Whether item or a node under it covers area (in device pixels). Only subtrees whose bounds hold the
// whole area are searched, and none drawn through an effect (a mask, a tint, a kept bitmap) or a clip.
bool StageView::isCoveredByOpaqueNode(QRect area, const QGraphicsItem* item) const {
    constexpr auto CLIPS = QGraphicsItem::ItemClipsChildrenToShape | QGraphicsItem::ItemClipsToShape;
    const QTransform device = item->deviceTransform(viewportTransform());
    if (!item->isVisible() || item->graphicsEffect() || item->flags() & CLIPS ||
        !device.mapRect(item->boundingRect() | item->childrenBoundingRect()).contains(QRectF(area)))
        return false;
    if (const DisplayNode* node = DisplayNode::fromItem(const_cast<QGraphicsItem*>(item));
        node && item->effectiveOpacity() == 1 && node->opaqueRect(device).contains(area))
        return true;
    const auto children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [&](const QGraphicsItem* child) { return isCoveredByOpaqueNode(area, child); });
}
