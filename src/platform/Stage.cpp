/*
 * Sets up a window's scene, root node and view, and turns pointer positions into events on display
 * nodes. A press, move or release finds its node through hitTarget, which walks the tree from the
 * front backwards, and dispatches to that node. m_pressed and m_hovered carry over from one
 * pointer call to the next, and from them come CLICK and MOUSE_OUT. Listeners run in the middle of
 * these methods and may destroy nodes, so nodes are held in QPointer and tested again before use.
 */
#include "platform/Stage.h"

#include "platform/DisplayEvent.h"
#include "platform/DisplayNode.h"
#include "platform/PlatformLogging.h"
#include "platform/PointerEvent.h"
#include "platform/StageView.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QHash>
#include <QPixmapCache>
#include <QScreen>
#include <algorithm>

namespace {
// Leads from a scene back to its stage. The entry is made before the root joins the scene and
// removed before the tree is torn down, so ofScene gives null while nodes are being destroyed by
// the stage.
QHash<const QGraphicsScene*, Stage*>& stagesByScene() {
    static QHash<const QGraphicsScene*, Stage*> stages;
    return stages;
}

// The top of the display tree; bubbling notifications go on from it to the stage.
class StageRoot : public DisplayNode {
public:
    explicit StageRoot(Stage* stage) : m_stage(stage) {}

protected:
    EventDispatcher* parentDispatcher() const override { return m_stage; }

private:
    Stage* m_stage;
};

const char* aspectName(Stage::AspectRatio ratio) {
    switch (ratio) {
    case Stage::AspectRatio::Portrait:
        return "portrait";
    case Stage::AspectRatio::Landscape:
        return "landscape";
    default:
        return "any";
    }
}
// Bitmap caches (cached nodes, masks, tints) live in the process-wide pixmap cache, whose 10 MB hold
// about one 1080 x 1920 window: a scrolled page of cached tiles would evict and redraw them every frame.
// It holds some windows' worth of bitmaps instead.
void fitPixmapCache(QSize size) {
    constexpr int WINDOWS = 6;
    constexpr qint64 BYTES_PER_PIXEL = 4;
    // For 1080 x 1920 this is 6 * 4 * 1080 * 1920 / 1024 = 48600 KB. BYTES_PER_PIXEL makes the
    // product 64 bits wide, so large windows do not overflow it. The limit is shared by the whole
    // process and only grows here: a smaller stage leaves it as it is.
    const qint64 kilobytes = WINDOWS * BYTES_PER_PIXEL * size.width() * size.height() / 1024;
    QPixmapCache::setCacheLimit(int(std::max<qint64>(QPixmapCache::cacheLimit(), kilobytes)));
}
} // namespace

Stage::Stage(QSize size) : m_scene(new QGraphicsScene(this)) {
    fitPixmapCache(size);
    stagesByScene().insert(m_scene, this);
    // With no index there is nothing to keep up to date as nodes move, and the hit testing below
    // does not need one.
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    m_scene->setSceneRect(0, 0, size.width(), size.height());
    m_root = new StageRoot(this);
    m_scene->addItem(m_root);
    m_view = new StageView(this, m_scene);
    m_view->resize(size);
}

Stage::~Stage() {
    stagesByScene().remove(m_scene);
    // The view goes first, so it cannot show a scene that is half emptied. The nodes are then
    // destroyed while the stage is still whole, since StageRoot points to it; left to QObject,
    // which deletes the scene as a child, they would outlive the stage's own members.
    delete m_view;
    m_scene->clear();
}

Stage* Stage::ofScene(const QGraphicsScene* scene) {
    return scene ? stagesByScene().value(scene) : nullptr;
}

DisplayNode* Stage::root() const {
    return m_root;
}
QGraphicsScene* Stage::scene() const {
    return m_scene;
}
StageView* Stage::view() const {
    return m_view;
}

void Stage::show() {
    m_view->show();
}

int Stage::stageWidth() const {
    return int(m_scene->sceneRect().width());
}
int Stage::stageHeight() const {
    return int(m_scene->sceneRect().height());
}

int Stage::fullScreenWidth() const {
    // Without a screen, or in the normal state, the stage's width is the answer.
    if (auto* screen = m_view->screen(); screen && m_displayState == DisplayState::FullScreenInteractive)
        return screen->size().width();
    return stageWidth();
}

void Stage::resize(QSize size) {
    m_view->resize(size);
    // Qt holds back a hidden widget's resize event until it is shown, so the new size is applied
    // here at once.
    if (!m_view->isVisible())
        onViewResized(size);
}

void Stage::onViewResized(QSize size) {
    fitPixmapCache(size);
    // Set before anyone is told, so that listeners reading stageWidth and stageHeight get the new
    // size.
    m_scene->setSceneRect(0, 0, size.width(), size.height());
    emit resized(size);
    dispatchEvent(DisplayEvent(DisplayEvent::RESIZE));
}

void Stage::setAlignTopLeftNoScale() {
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Stage::setAspectRatio(AspectRatio ratio) {
    m_aspectRatio = ratio;
    qCInfo(lcPlatform).noquote() << "STAGE ASPECT RATIO" << aspectName(ratio)
                                 << "(no orientation lock on this platform)";
}

void Stage::setDisplayState(DisplayState state) {
    m_displayState = state;
    qCInfo(lcPlatform).noquote() << "STAGE DISPLAY STATE"
                                 << (state == DisplayState::FullScreenInteractive ? "fullScreenInteractive"
                                                                                  : "normal");
}

void Stage::changeOrientation(Orientation orientation) {
    m_orientation = orientation;
    // Raised even when the orientation is the same as before.
    dispatchEvent(DisplayEvent(DisplayEvent::ORIENTATION_CHANGE));
}

void Stage::setQuality(Quality quality) {
    m_quality = quality;
    // Medium and High draw alike; only Low turns smoothing off.
    const bool smooth = quality != Quality::Low;
    m_view->setRenderHint(QPainter::Antialiasing, smooth);
    m_view->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void Stage::setFocus(DisplayNode* node) {
    // A node taken off the display lost its focus: giving it again must reach it.
    if (m_focus == node && (!node || node->hasFocus()))
        return;
    if (m_focus)
        m_focus->clearFocus();
    // Stored before the node gets the focus, so code that runs on the focus change already reads
    // the new node from focus().
    m_focus = node;
    if (node) {
        // QGraphicsItem ignores setFocus on an item without this flag.
        node->setFlag(QGraphicsItem::ItemIsFocusable, true);
        node->setFocus(Qt::OtherFocusReason);
    }
}

DisplayNode* Stage::focus() const {
    return m_focus;
}

namespace {
// The result of a search below one item. found with no target still ends the search among the
// siblings behind, so a node with its mouse turned off covers what lies under it and leaves the
// hit to an ancestor.
struct Hit {
    bool found = false;
    DisplayNode* target = nullptr; // none: the hit goes to the nearest ancestor that takes the pointer
};

bool isMask(QGraphicsItem* item) {
    const DisplayNode* node = DisplayNode::fromItem(item);
    return node && node->isMask();
}

// Whether clipping or a mask cuts the item and its children away at this point.
bool clippedAway(QGraphicsItem* item, QPointF local) {
    if (item->flags() & QGraphicsItem::ItemClipsChildrenToShape && !item->shape().contains(local))
        return true;
    const DisplayNode* node = DisplayNode::fromItem(item);
    return node && node->mask() && !node->maskShape().contains(local);
}

// Whether the item or something below it is drawn at the point, whatever the mouse settings are. A
// mask does not count, since it only shapes another node.
bool drawnAt(QGraphicsItem* item, QPointF scenePos) {
    if (!item->isVisible() || isMask(item))
        return false;
    const QPointF local = item->mapFromScene(scenePos);
    if (clippedAway(item, local))
        return false;
    for (auto* child : item->childItems())
        if (drawnAt(child, scenePos))
            return true;
    return !(item->flags() & QGraphicsItem::ItemHasNoContents) && item->contains(local);
}

// What takes a pointer at a point, by the tree's own order. Unlike the scene's item search it finds
// fully transparent nodes, which still take the pointer.
Hit hitAt(QGraphicsItem* item, QPointF scenePos) {
    if (!item->isVisible() || isMask(item))
        return {};
    DisplayNode* node = DisplayNode::fromItem(item);
    const bool takesPointer = !node || node->mouseEnabled();
    // With mouseChildren off the node answers for its whole subtree: a point on a child gives the
    // node itself. If mouseEnabled is off as well, the subtree lets the pointer through to what
    // lies behind.
    if (node && !node->mouseChildren()) {
        if (!takesPointer || !drawnAt(item, scenePos))
            return {};
        return {true, node};
    }
    const QPointF local = item->mapFromScene(scenePos);
    if (clippedAway(item, local))
        return {};
    Hit hit;
    const auto children = item->childItems();
    // childItems come in stacking order, back to front, so the reverse order meets the front child
    // first.
    for (auto it = children.rbegin(); it != children.rend() && !hit.found; ++it)
        hit = hitAt(*it, scenePos);
    if (!hit.found && !(item->flags() & QGraphicsItem::ItemHasNoContents) && item->contains(local))
        hit.found = true;
    // For example, a label with mouseEnabled off lies in a button with it on: the label returns
    // found with no target, and the button makes itself the target here.
    if (hit.found && !hit.target && node && takesPointer)
        hit.target = node;
    return hit;
}
} // namespace

DisplayNode* Stage::hitTarget(QPointF pos) const {
    const Hit hit = hitAt(m_root, pos);
    // A hit that no node below the root took counts as none.
    return hit.target == m_root ? nullptr : hit.target;
}

void Stage::pointerPress(QPointF pos) {
    m_pointerPos = pos;
    const QPointer<DisplayNode> target = hitTarget(pos);
    // Kept before dispatching, so it turns null if a listener destroys the node. A press on no
    // node raises nothing, unlike a move or a release, which then goes to the stage.
    m_pressed = target;
    if (target)
        target->dispatchEvent(PointerEvent(PointerEvent::MOUSE_DOWN, pos));
}

void Stage::pointerMove(QPointF pos) {
    m_pointerPos = pos;
    // Listeners may destroy nodes, this one too.
    const QPointer<DisplayNode> target = hitTarget(pos);
    showCursorFor(target);
    // Moving from one node to another sends MOUSE_OUT to the old one before MOUSE_MOVE to the new
    // one.
    if (m_hovered && m_hovered != target)
        m_hovered->dispatchEvent(PointerEvent(PointerEvent::MOUSE_OUT, pos));
    m_hovered = target;
    if (target)
        target->dispatchEvent(PointerEvent(PointerEvent::MOUSE_MOVE, pos));
    else
        dispatchEvent(PointerEvent(PointerEvent::MOUSE_MOVE, pos, false));
}

void Stage::pointerRelease(QPointF pos) {
    m_pointerPos = pos;
    const QPointer<DisplayNode> target = hitTarget(pos);
    const QPointer<DisplayNode> pressed = m_pressed;
    // Cleared before any listener runs, so one press gives at most one click, and a press made by
    // a listener is kept.
    m_pressed = nullptr;
    if (target)
        target->dispatchEvent(PointerEvent(PointerEvent::MOUSE_UP, pos));
    else
        dispatchEvent(PointerEvent(PointerEvent::MOUSE_UP, pos, false));
    // A press on one node and a release on another give only MOUSE_UP. target is tested again
    // because a MOUSE_UP listener may have destroyed the node; both pointers would then be null
    // and compare equal.
    if (target && pressed == target)
        target->dispatchEvent(PointerEvent(PointerEvent::CLICK, pos));
}

void Stage::showCursorFor(DisplayNode* target) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    // The nearest ancestor with a hand cursor is enough, so the children of a button show the hand
    // too. With no target the arrow stays.
    for (DisplayNode* node = target; node && shape == Qt::ArrowCursor; node = node->parentNode())
        if (node->handCursor())
            shape = Qt::PointingHandCursor;
    QWidget* viewport = m_view->viewport();
    // Moves come often, so the cursor is set only when its shape changes.
    if (viewport->cursor().shape() != shape)
        viewport->setCursor(shape);
}

void Stage::pointerLeave() {
    if (m_hovered)
        m_hovered->dispatchEvent(PointerEvent(PointerEvent::MOUSE_OUT, {}));
    m_hovered = nullptr;
    dispatchEvent(DisplayEvent(DisplayEvent::MOUSE_LEAVE));
}

void Stage::activate() {
    if (m_active)
        return;
    // Set before dispatching, so a repeated report, even one made by a listener, raises no second
    // event.
    m_active = true;
    dispatchEvent(DisplayEvent(DisplayEvent::ACTIVATE));
}

void Stage::deactivate() {
    // A stage starts inactive, so a deactivation before the first activate raises nothing.
    if (!m_active)
        return;
    m_active = false;
    dispatchEvent(DisplayEvent(DisplayEvent::DEACTIVATE));
}
