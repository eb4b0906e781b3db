#include "platform/ArtDrawing.h"

#include <QPainter>
#include <QSvgRenderer>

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
        // Drawn as the art would be: edges that fall inside a pixel cover it in part.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_plainFill);
        painter->drawRect(boundingRect());
        painter->restore();
        return;
    }
    const auto drawArt = [this](QPainter* artPainter) {
        m_renderer->render(artPainter, m_element, boundingRect());
    };
    m_bitmap.paint(painter, boundingRect(), drawArt);
}
