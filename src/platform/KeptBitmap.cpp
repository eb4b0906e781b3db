/*
 * Paints a drawing once into a pixmap at the painter's device scale, then copies that pixmap until
 * the scale, bounds or backdrop differ. paint() asks update() for a usable pixmap, places it with
 * show(), and calls the drawing directly when update() declines. The drawing's content is not part
 * of the comparison, so a caller whose content changes must call clear() first.
 */
#include "platform/KeptBitmap.h"

#include <QImage>
#include <QPainter>
#include <QtMath>
#include <cmath>

bool KeptBitmap::update(const QPainter* painter, QRectF bounds, const Drawing& draw, QColor backdrop) {
    const QTransform world = painter->worldTransform();
    // A mirrored or zero scale is declined too, as the bitmap is only ever copied upright.
    if (world.type() > QTransform::TxScale || world.m11() <= 0 || world.m22() <= 0) {
        clear();
        return false;
    }
    const QSizeF scale(world.m11(), world.m22());
    if (isKept(scale, bounds, backdrop))
        return true;
    const QPointF origin = world.map(bounds.topLeft());
    // The fraction of a device pixel is kept and adds to the size: a drawing starting at x 10.3
    // and 30 device pixels wide has offset 0.3 and needs ceil(30.3) = 31 columns.
    const QPointF offset(origin.x() - std::floor(origin.x()), origin.y() - std::floor(origin.y()));
    const QSize size(qCeil(bounds.width() * scale.width() + offset.x()),
                     qCeil(bounds.height() * scale.height() + offset.y()));
    clear();
    // The product is taken in 64 bits, since two large int sides could overflow before the limit
    // is tested.
    if (size.isEmpty() || qint64(size.width()) * size.height() > MAX_PIXELS)
        return false;
    const bool opaque = backdrop.isValid() && backdrop.alpha() == 255;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(opaque ? backdrop : QColor(Qt::transparent));
    {
        // The inner block ends this painter before the image is converted and moved into the
        // pixmap.
        QPainter bitmapPainter(&image);
        bitmapPainter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                                     QPainter::TextAntialiasing);
        // Transforms apply to a point last one first: the bounds' corner goes to zero, is scaled,
        // then shifted by the offset.
        bitmapPainter.translate(offset);
        bitmapPainter.scale(scale.width(), scale.height());
        bitmapPainter.translate(-bounds.topLeft());
        // A count rather than a flag, so that a bitmap made within another leaves isMaking() true
        // for the outer one.
        ++s_making;
        draw(&bitmapPainter);
        --s_making;
    }
    // Every pixel is opaque: shown as such, the bitmap is copied rather than blended.
    if (opaque)
        image = std::move(image).convertToFormat(QImage::Format_RGB32);
    m_pixmap = QPixmap::fromImage(std::move(image));
    m_bounds = bounds;
    m_backdrop = backdrop;
    m_scale = scale;
    m_offset = offset;
    return true;
}

bool KeptBitmap::isKept(QSizeF scale, QRectF bounds, QColor backdrop) const {
    return !m_pixmap.isNull() && scale == m_scale && bounds == m_bounds && backdrop == m_backdrop;
}

// A bitmap made now starts in the device pixel where the drawing starts and ends in the one where it
// ends; a kept one, moved since by a fraction of a pixel, stands where show puts it.
std::optional<QRect> KeptBitmap::shownArea(const QPainter* painter, QRectF bounds, QColor backdrop) const {
    const QTransform world = painter->worldTransform();
    if (world.type() > QTransform::TxScale || world.m11() <= 0 || world.m22() <= 0)
        return std::nullopt;
    if (isKept({world.m11(), world.m22()}, bounds, backdrop))
        return QRect(shownAt(painter), m_pixmap.size());
    const QRect area = world.mapRect(bounds).toAlignedRect();
    if (area.isEmpty() || qint64(area.width()) * area.height() > MAX_PIXELS)
        return std::nullopt;
    return area;
}

QPoint KeptBitmap::shownAt(const QPainter* painter) const {
    // Made at 10.3, the bitmap stands at 10; moved to 12.9, it stands at 12.6 rounded, 13.
    return (painter->worldTransform().map(m_bounds.topLeft()) - m_offset).toPoint();
}

void KeptBitmap::show(QPainter* painter, const QPixmap& shown) const {
    const QPoint at = shownAt(painter);
    painter->save();
    // The position is already mapped, and the pixmap already scaled: the world transform must not
    // apply again.
    painter->setWorldTransform(QTransform());
    painter->drawPixmap(at, shown);
    painter->restore();
}

void KeptBitmap::paint(QPainter* painter, QRectF bounds, const Drawing& draw) {
    if (isMaking()) {
        clear();
        draw(painter);
    } else if (update(painter, bounds, draw)) {
        show(painter, m_pixmap);
    } else {
        draw(painter);
    }
}
