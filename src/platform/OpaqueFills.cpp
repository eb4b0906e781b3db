/*
 * Keeps one process-wide list of registered items and turns it into a region of device pixels that
 * painting beneath them can skip. coverAbove unites the whole pixels of registered items in the
 * scene, asking drawnAfter about order when a lower item is given; drawUncovered then runs a paint
 * clipped to what remains. Doubtful geometry or stacking yields no cover, which costs a redundant
 * paint rather than a hole. The list holds raw pointers, so an item must be removed before it is
 * destroyed.
 */
#include "platform/OpaqueFills.h"

#include <QGraphicsItem>
#include <QPainter>
#include <QTransform>
#include <cmath>

namespace {
// Absorbs rounding noise from the transform: a left edge at 10.0000001 still counts as 10, where a
// bare ceil would give 11 and lose a column.
constexpr qreal EDGE_TOLERANCE = 1e-6;

QList<const QGraphicsItem*> chainFromRoot(const QGraphicsItem* item) {
    QList<const QGraphicsItem*> chain;
    for (; item; item = item->parentItem())
        chain.prepend(item);
    return chain;
}
} // namespace

QList<const QGraphicsItem*>& OpaqueFills::nodes() {
    static QList<const QGraphicsItem*> all;
    return all;
}

void OpaqueFills::add(const QGraphicsItem* node) {
    nodes().append(node);
}

void OpaqueFills::remove(const QGraphicsItem* node) {
    nodes().removeOne(node);
}

QRegion OpaqueFills::coverAbove(const QGraphicsScene* scene, const QTransform& view, QRect area,
                                const QGraphicsItem* below) {
    QRegion cover;
    for (const QGraphicsItem* node : nodes()) {
        if (node == below || node->scene() != scene)
            continue;
        const QRect whole = wholePixels(node, view) & area;
        if (!whole.isEmpty() && (!below || drawnAfter(node, below)))
            cover += whole;
    }
    return cover;
}

void OpaqueFills::drawUncovered(QPainter* painter, QRect area, const QRegion& covered,
                                const std::function<void()>& draw) {
    if (covered.isEmpty()) {
        draw();
        return;
    }
    const QRegion shown = QRegion(area) - covered;
    if (shown.isEmpty())
        return;
    painter->save();
    const QTransform world = painter->worldTransform();
    // The region is in device pixels but the painter reads a clip in its current units, so the
    // world transform is dropped while the clip is set.
    painter->resetTransform();
    painter->setClipRegion(shown, Qt::IntersectClip);
    painter->setWorldTransform(world);
    draw();
    painter->restore();
}

// The pixels the node's fill covers fully, where it is drawn as itself at full alpha: not through an
// effect (a mask, a tint, a kept bitmap) or a clip of its own or of the nodes that hold it.
QRect OpaqueFills::wholePixels(const QGraphicsItem* node, const QTransform& view) {
    if (!node->isVisible() || node->effectiveOpacity() < 1)
        return {};
    constexpr auto CLIPS = QGraphicsItem::ItemClipsToShape | QGraphicsItem::ItemClipsChildrenToShape;
    for (const QGraphicsItem* item = node; item; item = item->parentItem())
        if (item->graphicsEffect() || item->flags() & CLIPS)
            return {};
    const QTransform device = node->deviceTransform(view);
    if (device.type() > QTransform::TxScale)
        return {};
    const QRectF box = device.mapRect(node->boundingRect());
    // Edges round inward, leaving out partly filled pixels: a box from 10.4 to 20.6 covers columns
    // 11 to 19.
    const int left = int(std::ceil(box.left() - EDGE_TOLERANCE));
    const int top = int(std::ceil(box.top() - EDGE_TOLERANCE));
    const int right = int(std::floor(box.right() + EDGE_TOLERANCE));
    const int bottom = int(std::floor(box.bottom() + EDGE_TOLERANCE));
    return right > left && bottom > top ? QRect(left, top, right - left, bottom - top) : QRect();
}

// Whether a is drawn after b: neither holds the other, and where their branches part, a's stacks above.
bool OpaqueFills::drawnAfter(const QGraphicsItem* a, const QGraphicsItem* b) {
    const QList<const QGraphicsItem*> fromA = chainFromRoot(a);
    const QList<const QGraphicsItem*> fromB = chainFromRoot(b);
    qsizetype i = 0;
    while (i < fromA.size() && i < fromB.size() && fromA.at(i) == fromB.at(i))
        ++i;
    // No shared root leaves the order unknown; a chain used up means one item holds the other.
    if (i == 0 || i == fromA.size() || i == fromB.size())
        return false;
    auto* branchA = const_cast<QGraphicsItem*>(fromA.at(i));
    auto* branchB = const_cast<QGraphicsItem*>(fromB.at(i));
    if ((branchA->flags() | branchB->flags()) & QGraphicsItem::ItemStacksBehindParent)
        return false;
    // childItems is sorted by stacking order, so the index accounts for both Z value and insertion
    // order.
    const QList<QGraphicsItem*> siblings = fromA.at(i - 1)->childItems();
    return siblings.indexOf(branchA) > siblings.indexOf(branchB);
}
