#include "platform/StageView.h"

#include "platform/OpaqueFills.h"
#include "platform/Stage.h"

#include <QMouseEvent>
#include <QResizeEvent>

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

// Where plain fills cover the window whole, its background would be painted over.
void StageView::drawBackground(QPainter* painter, const QRectF& rect) {
    const QRect area = viewportTransform().mapRect(rect).toAlignedRect();
    OpaqueFills::drawUncovered(painter, area, OpaqueFills::coverAbove(scene(), viewportTransform(), area),
                               [this, painter, rect] { QGraphicsView::drawBackground(painter, rect); });
}
