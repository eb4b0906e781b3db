#pragma once

#include <QList>
#include <QRegion>
#include <functional>

class QGraphicsItem;
class QGraphicsScene;
class QPainter;
class QTransform;

// The nodes that fill their whole box with one opaque colour, so that what lies under them in the
// window need not be drawn: the device pixels they fill whole at a view's next paint.
class OpaqueFills {
public:
    static void add(const QGraphicsItem* node);
    static void remove(const QGraphicsItem* node);

    // What the nodes of scene drawn after below (all of them without below) fill whole of area, in the
    // device pixels of a view with transform view.
    static QRegion coverAbove(const QGraphicsScene* scene, const QTransform& view, QRect area,
                              const QGraphicsItem* below = nullptr);
    // Draws what draw paints through painter into area (in device pixels) but where covered.
    static void drawUncovered(QPainter* painter, QRect area, const QRegion& covered,
                              const std::function<void()>& draw);

private:
    static QRect wholePixels(const QGraphicsItem* node, const QTransform& view);
    static bool drawnAfter(const QGraphicsItem* a, const QGraphicsItem* b);
    static QList<const QGraphicsItem*>& nodes();
};
