#include "platform/NodeEffect.h"

#include "platform/DisplayNode.h"
#include "platform/SubtreeRenderer.h"

#include <QPaintEngine>
#include <QPainter>

NodeEffect::NodeEffect(DisplayNode* node) : m_node(node) {}

void NodeEffect::tint(QPaintDevice* device, QColor color, qreal amount) {
    QPainter painter(device);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.setOpacity(amount);
    painter.fillRect(QRect(0, 0, device->width(), device->height()), color);
}

void NodeEffect::draw(QPainter* painter) {
    if (m_node->isMask() || !isExposed(painter))
        return;
    painter->save();
    if (m_node->mask())
        painter->setClipPath(m_node->maskShape(), Qt::IntersectClip);
    if (isDrawnAsBitmap())
        drawAsBitmap(painter);
    else
        drawSource(painter);
    painter->restore();
}

// The scene hands a node with an effect its paints even where the node lies wholly off the device, or
// outside the part of it being painted: its bitmap would be made only to be cut away.
bool NodeEffect::isExposed(const QPainter* painter) const {
    const QRect painted = paintedArea(painter);
    // A bitmap covers exactly its own pixels; it is shown in device pixels only where the painter's
    // units are the device's.
    if (isDrawnAsBitmap() && painter->deviceTransform() == painter->worldTransform()) {
        if (const auto shown = m_bitmap.shownArea(painter, bitmapBounds(), bitmapBackdrop()))
            return painted.intersects(*shown);
    }
    const QRectF drawn = painter->deviceTransform().mapRect(sourceBoundingRect(Qt::LogicalCoordinates));
    // A pixel of margin for the edges that antialiasing softens.
    return painted.intersects(drawn.toAlignedRect().adjusted(-1, -1, 1, 1));
}

bool NodeEffect::isDrawnAsBitmap() const {
    return m_node->tint().isValid() || m_node->cacheAsBitmap();
}

// Over its backdrop the node's drawn part is kept, since the backdrop is known only under it.
QColor NodeEffect::bitmapBackdrop() const {
    return m_node->tint().isValid() ? QColor() : m_node->cacheBackdrop();
}

QRectF NodeEffect::bitmapBounds() const {
    return bitmapBackdrop().isValid() ? m_node->paintedBounds() : sourceBoundingRect(Qt::LogicalCoordinates);
}

// In device pixels: the device, cut to what the paint covers (the window's part being repainted) and
// to the painter's own clip.
QRect NodeEffect::paintedArea(const QPainter* painter) {
    const QPaintEngine* engine = painter->paintEngine();
    const QPaintDevice* device = engine->paintDevice();
    QRect area(0, 0, device->width(), device->height());
    if (const QRegion covered = engine->systemClip(); !covered.isEmpty())
        area &= covered.boundingRect();
    if (painter->hasClipping())
        area &= painter->deviceTransform().mapRect(painter->clipBoundingRect()).toAlignedRect();
    return area;
}

void NodeEffect::drawAsBitmap(QPainter* painter) {
    const auto drawSubtree = [this](QPainter* bitmapPainter) {
        SubtreeRenderer::renderContents(bitmapPainter, m_node);
    };
    if (!m_bitmap.update(painter, bitmapBounds(), drawSubtree, bitmapBackdrop())) {
        drawFromTheScene(painter);
        return;
    }
    painter->setOpacity(m_node->effectiveOpacity());
    m_bitmap.show(painter, m_node->tint().isValid() ? tinted(m_bitmap.pixmap()) : m_bitmap.pixmap());
}

// Where the node is drawn only moved, the scene's bitmap is kept in the node's own units, which survives
// moves of the node and its parents; a bitmap in window pixels is made again at every move, and is taken
// only where the node is drawn scaled or turned.
void NodeEffect::drawFromTheScene(QPainter* painter) {
    const bool moved = painter->worldTransform().type() <= QTransform::TxTranslate;
    QPoint offset;
    const QPixmap source =
        sourcePixmap(moved ? Qt::LogicalCoordinates : Qt::DeviceCoordinates, &offset, NoPad);
    if (source.isNull())
        return;
    if (!moved)
        painter->setWorldTransform(QTransform());
    // The scene's bitmap already carries the node's alpha.
    painter->setOpacity(1);
    painter->drawPixmap(offset, m_node->tint().isValid() ? tinted(source) : source);
}

const QPixmap& NodeEffect::tinted(const QPixmap& source) {
    const QColor color = m_node->tint();
    const qreal amount = m_node->tintAmount();
    if (source.cacheKey() != m_tintedSource || color != m_tintedColor || amount != m_tintedAmount) {
        m_tinted = source;
        tint(&m_tinted, color, amount);
        m_tintedSource = source.cacheKey();
        m_tintedColor = color;
        m_tintedAmount = amount;
    }
    return m_tinted;
}
