#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>

class QPainter;

// A drawing kept as a bitmap at the device scale it is shown at, so that it is drawn once and then
// only copied while it moves. It is made where the drawing first stands, its fraction of a device
// pixel included, as the scene draws its own bitmaps; moved, it moves by whole pixels.
class KeptBitmap {
public:
    using Drawing = std::function<void(QPainter*)>;

    // Keeps the bitmap of what draw paints inside bounds (in the painter's units), making it again when
    // there is none or the bounds or the painter's scale changed. False, keeping nothing, where a
    // bitmap cannot stand in: a turned or sheared painter, or a bitmap too large to keep. With an opaque
    // backdrop, the bitmap starts filled with it rather than transparent, and is kept opaque.
    bool update(const QPainter* painter, QRectF bounds, const Drawing& draw, QColor backdrop = {});
    // Shows shown (the kept bitmap or one made from it) where the drawing stands for painter.
    void show(QPainter* painter, const QPixmap& shown) const;
    // The device pixels that show would cover for painter, once update has kept the bitmap; nothing
    // where no bitmap can stand in.
    std::optional<QRect> shownArea(const QPainter* painter, QRectF bounds, QColor backdrop = {}) const;
    const QPixmap& pixmap() const { return m_pixmap; }
    void clear() { m_pixmap = QPixmap(); }
    // Whether a kept bitmap is being made: what is drawn into it needs no bitmap of its own.
    static bool isMaking() { return s_making > 0; }
    // Draws what draw paints through painter, from a kept bitmap unless one is being made.
    void paint(QPainter* painter, QRectF bounds, const Drawing& draw);

private:
    static constexpr qint64 MAX_PIXELS = 4096 * 4096;
    static inline thread_local int s_making = 0;

    bool isKept(QSizeF scale, QRectF bounds, QColor backdrop) const;
    QPoint shownAt(const QPainter* painter) const;

    QPixmap m_pixmap;
    QRectF m_bounds;
    QSizeF m_scale;
    QColor m_backdrop;
    // Where in its first device pixel the drawing starts.
    QPointF m_offset;
};
