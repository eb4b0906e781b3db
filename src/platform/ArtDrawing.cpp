#include "platform/ArtDrawing.h"

#include "platform/OpaqueFills.h"

#include <QGraphicsView>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

ArtDrawing::ArtDrawing(std::shared_ptr<QSvgRenderer> renderer, const QString& element, QSizeF size,
                       DisplayNode* parent, QColor plainFill)
    : DisplayNode(parent), m_renderer(std::move(renderer)), m_element(element), m_size(size),
      m_plainFill(plainFill) {
    setFlag(ItemHasNoContents, false);
    if (m_plainFill.isValid() && m_plainFill.alpha() == 255)
        OpaqueFills::add(this);
}

ArtDrawing::~ArtDrawing() {
    OpaqueFills::remove(this);
}

QRectF ArtDrawing::boundingRect() const {
    return {QPointF(0, 0), m_size};
}

void ArtDrawing::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget* widget) {
    if (m_plainFill.isValid()) {
        fillPlain(painter, widget);
        return;
    }
    const auto drawArt = [this](QPainter* artPainter) {
        m_renderer->render(artPainter, m_element, boundingRect());
    };
    m_bitmap.paint(painter, boundingRect(), drawArt);
}

// The pixels that plain fills drawn after this one in the same paint of the window cover whole are
// left to them.
void ArtDrawing::fillPlain(QPainter* painter, const QWidget* widget) const {
    const QRect area = painter->worldTransform().mapRect(boundingRect()).toAlignedRect();
    OpaqueFills::drawUncovered(painter, area, coveredAbove(painter, widget, area),
                               [this, painter] { fillPlainIn(painter); });
}

// Only a paint of the window itself draws the nodes above; a node drawn into a bitmap is drawn alone.
QRegion ArtDrawing::coveredAbove(const QPainter* painter, const QWidget* widget, QRect area) const {
    const auto* view = widget ? qobject_cast<const QGraphicsView*>(widget->parentWidget()) : nullptr;
    if (!view || painter->device() != widget)
        return {};
    return OpaqueFills::coverAbove(scene(), view->viewportTransform(), area, this);
}

// Drawn as the art would be: an edge that falls inside a device pixel covers it in part. The pixels
// covered whole take the plain fill, which is much the faster; only the strips along edges that fall
// inside pixels are filled with coverage.
void ArtDrawing::fillPlainIn(QPainter* painter) const {
    const QTransform& world = painter->worldTransform();
    if (world.type() > QTransform::TxScale) {
        fillWithCoverage(painter, {boundingRect()});
        return;
    }
    const QRectF shown = world.mapRect(boundingRect());
    const QRectF whole(
        QPointF(std::ceil(shown.left() - EDGE_TOLERANCE), std::ceil(shown.top() - EDGE_TOLERANCE)),
        QPointF(std::floor(shown.right() + EDGE_TOLERANCE), std::floor(shown.bottom() + EDGE_TOLERANCE)));
    painter->save();
    painter->setWorldTransform(QTransform());
    if (whole.isEmpty()) {
        fillWithCoverage(painter, {shown});
    } else {
        painter->fillRect(whole, m_plainFill);
        fillWithCoverage(painter, {QRectF(shown.topLeft(), QPointF(shown.right(), whole.top())),
                                   QRectF(QPointF(shown.left(), whole.bottom()), shown.bottomRight()),
                                   QRectF(QPointF(shown.left(), whole.top()), whole.bottomLeft()),
                                   QRectF(whole.topRight(), QPointF(shown.right(), whole.bottom()))});
    }
    painter->restore();
}

void ArtDrawing::fillWithCoverage(QPainter* painter, std::initializer_list<QRectF> areas) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_plainFill);
    for (const QRectF& area : areas)
        if (area.width() > EDGE_TOLERANCE && area.height() > EDGE_TOLERANCE)
            painter->drawRect(area);
    painter->restore();
}
