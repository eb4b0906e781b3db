#include "platform/ArtDrawing.h"

#include "platform/BackgroundWork.h"
#include "platform/OpaqueFills.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <utility>

ArtDrawing::ArtDrawing(std::shared_ptr<QSvgRenderer> renderer, const QByteArray& source,
                       const QString& element, QSizeF size, DisplayNode* parent, QColor plainFill)
    : DisplayNode(parent), m_renderer(std::move(renderer)), m_source(source), m_element(element),
      m_size(size), m_plainFill(plainFill) {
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
    if (m_drawnAhead.isValid())
        takeDrawnAhead(painter);
    const auto drawArt = [this](QPainter* artPainter) {
        m_renderer->render(artPainter, m_element, boundingRect());
    };
    m_bitmap.paint(painter, boundingRect(), drawArt);
}

void ArtDrawing::drawAhead() {
    const QList<QGraphicsView*> views = scene() ? scene()->views() : QList<QGraphicsView*>();
    if (m_plainFill.isValid() || views.isEmpty())
        return;
    m_drawnAheadFor = deviceTransform(views.first()->viewportTransform());
    m_drawnAhead = BackgroundWork::start(
        BackgroundWork::Lane::Parallel,
        [source = m_source, element = m_element, world = m_drawnAheadFor, bounds = boundingRect()] {
            QSvgRenderer renderer(source);
            return KeptBitmap::make(
                world, bounds, [&](QPainter* artPainter) { renderer.render(artPainter, element, bounds); });
        });
}

// Drawn somewhere else than it was made for, or into another bitmap, it is drawn as if never made.
void ArtDrawing::takeDrawnAhead(const QPainter* painter) {
    const QFuture<QImage> drawn = std::exchange(m_drawnAhead, {});
    if (painter->worldTransform() != m_drawnAheadFor || KeptBitmap::isMaking())
        return;
    if (QImage image = drawn.result(); !image.isNull())
        m_bitmap.keep(std::move(image), m_drawnAheadFor, boundingRect());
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
