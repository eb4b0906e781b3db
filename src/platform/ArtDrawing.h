#pragma once

#include "platform/DisplayNode.h"
#include "platform/KeptBitmap.h"

#include <QByteArray>
#include <QColor>
#include <QFuture>
#include <QImage>
#include <QRegion>
#include <QTransform>
#include <initializer_list>
#include <memory>

class QSvgRenderer;

// One element of a symbol's SVG drawing, drawn into a box with its top-left corner at the node's origin.
// The drawing is rasterised once for each scale it is shown at; one that is a plain rectangle is filled.
class ArtDrawing : public DisplayNode {
    Q_OBJECT
public:
    // source is the SVG that renderer draws.
    ArtDrawing(std::shared_ptr<QSvgRenderer> renderer, const QByteArray& source, const QString& element,
               QSizeF size, DisplayNode* parent = nullptr, QColor plainFill = {});
    ~ArtDrawing() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // Starts making its bitmap on a worker, with a renderer of the worker's own, for where it stands in
    // the window now; painted there, it shows that bitmap.
    void drawAhead();

private:
    // How near a whole pixel an edge counts as on it.
    static constexpr qreal EDGE_TOLERANCE = 1e-6;

    void takeDrawnAhead(const QPainter* painter);
    void fillPlain(QPainter* painter, const QWidget* widget) const;
    void fillPlainIn(QPainter* painter) const;
    QRegion coveredAbove(const QPainter* painter, const QWidget* widget, QRect area) const;
    void fillWithCoverage(QPainter* painter, std::initializer_list<QRectF> areas) const;

    std::shared_ptr<QSvgRenderer> m_renderer;
    QByteArray m_source;
    QString m_element;
    QSizeF m_size;
    QColor m_plainFill;
    KeptBitmap m_bitmap;
    QFuture<QImage> m_drawnAhead;
    QTransform m_drawnAheadFor;
};
