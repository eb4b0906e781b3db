#include "platform/ArtDrawing.h"

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

ArtDrawing::ArtDrawing(std::shared_ptr<QSvgRenderer> renderer, const QString& element, QSizeF size,
                       DisplayNode* parent, QColor plainFill)
    : DisplayNode(parent), m_renderer(std::move(renderer)), m_element(element), m_size(size),
      m_plainFill(plainFill) {
    setFlag(ItemHasNoContents, false);
}

QRectF ArtDrawing::boundingRect() const {
    return {QPointF(0, 0), m_size};
}

void ArtDrawing::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (m_plainFill.isValid()) {
        fillPlain(painter);
        return;
    }
    const auto drawArt = [this](QPainter* artPainter) {
        m_renderer->render(artPainter, m_element, boundingRect());
    };
    m_bitmap.paint(painter, boundingRect(), drawArt);
}

// Drawn as the art would be: an edge that falls inside a device pixel covers it in part. The plain fill
// is much the faster, and the same where every edge falls between pixels.
void ArtDrawing::fillPlain(QPainter* painter) const {
    const QRectF device = painter->worldTransform().mapRect(boundingRect());
    const auto between = [](qreal edge) { return std::abs(edge - std::round(edge)) < 1e-6; };
    if (painter->worldTransform().type() <= QTransform::TxScale && between(device.left()) &&
        between(device.top()) && between(device.right()) && between(device.bottom())) {
        painter->fillRect(boundingRect(), m_plainFill);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_plainFill);
    painter->drawRect(boundingRect());
    painter->restore();
}
