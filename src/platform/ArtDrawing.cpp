#include "platform/ArtDrawing.h"

#include <QPainter>
#include <QSvgRenderer>

ArtDrawing::ArtDrawing(std::shared_ptr<QSvgRenderer> renderer, const QString& element, QSizeF size,
                       DisplayNode* parent)
    : DisplayNode(parent), m_renderer(std::move(renderer)), m_element(element), m_size(size) {
    setFlag(ItemHasNoContents, false);
}

QRectF ArtDrawing::boundingRect() const {
    return {QPointF(0, 0), m_size};
}

void ArtDrawing::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const auto drawArt = [this](QPainter* artPainter) {
        m_renderer->render(artPainter, m_element, boundingRect());
    };
    m_bitmap.paint(painter, boundingRect(), drawArt);
}
