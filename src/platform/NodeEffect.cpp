#include "platform/NodeEffect.h"

#include "platform/DisplayNode.h"
#include "platform/SubtreeRenderer.h"

#include <QPainter>
#include <QtMath>
#include <cmath>

NodeEffect::NodeEffect(DisplayNode* node) : m_node(node) {}

void NodeEffect::tint(QPaintDevice* device, QColor color, qreal amount) {
    QPainter painter(device);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.setOpacity(amount);
    painter.fillRect(QRect(0, 0, device->width(), device->height()), color);
}

void NodeEffect::draw(QPainter* painter) {
    if (m_node->isMask())
        return;
    painter->save();
    if (m_node->mask())
        painter->setClipPath(m_node->maskShape(), Qt::IntersectClip);
    if (m_node->tint().isValid() || m_node->cacheAsBitmap())
        drawAsBitmap(painter);
    else
        drawSource(painter);
    painter->restore();
}

void NodeEffect::drawAsBitmap(QPainter* painter) {
    const QTransform world = painter->worldTransform();
    if (!keepBitmap(world)) {
        drawFromTheScene(painter);
        return;
    }
    const QPoint at = (world.map(m_bitmapBounds.topLeft()) - m_bitmapOffset).toPoint();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(m_node->effectiveOpacity());
    painter->drawPixmap(at, m_node->tint().isValid() ? tinted(m_bitmap) : m_bitmap);
}

// Makes the bitmap again when the subtree changed or is drawn at another scale; false when it cannot
// be kept (a turned or sheared node, or one too large).
bool NodeEffect::keepBitmap(const QTransform& world) {
    if (world.type() > QTransform::TxScale || world.m11() <= 0 || world.m22() <= 0)
        return false;
    const QSizeF scale(world.m11(), world.m22());
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    if (!m_bitmap.isNull() && scale == m_bitmapScale && bounds == m_bitmapBounds)
        return true;
    // Drawn where the node first stands, its fraction of a device pixel included, as the scene draws
    // its own bitmaps; moved, the bitmap moves by whole pixels.
    const QPointF origin = world.map(bounds.topLeft());
    const QPointF offset(origin.x() - std::floor(origin.x()), origin.y() - std::floor(origin.y()));
    const QSize size(qCeil(bounds.width() * scale.width() + offset.x()),
                     qCeil(bounds.height() * scale.height() + offset.y()));
    if (size.isEmpty() || qint64(size.width()) * size.height() > MAX_KEPT_PIXELS)
        return false;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter bitmapPainter(&image);
        bitmapPainter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                                     QPainter::TextAntialiasing);
        bitmapPainter.translate(offset);
        bitmapPainter.scale(scale.width(), scale.height());
        bitmapPainter.translate(-bounds.topLeft());
        SubtreeRenderer::renderContents(&bitmapPainter, m_node);
    }
    m_bitmap = QPixmap::fromImage(std::move(image));
    m_bitmapBounds = bounds;
    m_bitmapScale = scale;
    m_bitmapOffset = offset;
    return true;
}

void NodeEffect::drawFromTheScene(QPainter* painter) {
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, NoPad);
    if (source.isNull())
        return;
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
