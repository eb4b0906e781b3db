/*
 * Moves a content node with the pointer and lets it glide on after release. A press on the target
 * records where pointer and content were and starts following; each follow step leaves its length
 * in the speed, and the release listener on the stage swaps following for a per-frame throw that
 * uses that speed up. SetupDragging must run before a press has any effect. The bounds are worked
 * out again from the content's current length at each step, so content may grow or shrink
 * meanwhile.
 */
#include "utilities/KineticScroller.h"

#include "GlobalVarContainer.h"
#include "platform/DisplayNode.h"
#include "platform/PointerEvent.h"
#include "platform/Stage.h"
#include "platform/Ticker.h"

#include <cmath>

// Numbers are taken when called, so a row made before a window resize keeps the old ones. Example:
// in a window 800 high, TermsScreen content 1000 long rests at 80 and can go up to 800 - 1000 =
// -200.
KineticScroller::Row KineticScroller::row(Owner owner, double rowStart) {
    const double sw = GlobalVarContainer::ScreenW;
    const double sh = GlobalVarContainer::ScreenH;
    const double visible = sh - GlobalVarContainer::HEADER_HEIGHT;
    switch (owner) {
    case Owner::ContactScreen:
        return {.follow = Follow::EachPointerMove,
                .minLength = sh,
                .following = {0, visible},
                .throwing = {0, 0.9 * sh},
                .friction = 0.9,
                .stopBelow = 0.1,
                .release = &KineticScroller::goMouseUp,
                .releaseOnPointerOut = true};
    case Owner::TermsScreen:
        return {.follow = Follow::DragWithinRect,
                .minLength = 0.9 * sh,
                .following = {0.1 * sh, sh},
                .throwing = {0.1 * sh, sh},
                .friction = 0.9,
                .stopBelow = 0.1,
                .release = &KineticScroller::goMouseUp,
                .releaseOnPointerOut = true};
    case Owner::HomeScreen:
        return {.minLength = visible,
                .following = {0, visible},
                .throwing = {0, visible},
                .friction = 0.95,
                .stopBelow = 0.2,
                .release = &KineticScroller::goHomeMouseUp,
                .homeScreen = true};
    case Owner::SearchBar:
        return {.minLength = sh - rowStart,
                .following = {rowStart, sh - 20},
                .throwing = {rowStart, sh - 20},
                .friction = 0.95,
                .stopBelow = 0.1,
                .release = &KineticScroller::goTaxMouseUp};
    case Owner::TaxonomyScreen:
    case Owner::DownloadsScreen:
        return {.minLength = visible,
                .following = {0, visible},
                .throwing = {0, visible},
                .friction = 0.95,
                .stopBelow = 0.1,
                .release = &KineticScroller::goTaxMouseUp};
    case Owner::VideoScreen:
        return {.minLength = visible,
                .following = {0, visible},
                .throwing = {0, visible},
                .friction = 0.95,
                .stopBelow = 0.1,
                .release = &KineticScroller::goVidMouseUp};
    case Owner::VideoSlider:
        return {.axis = Axis::Horizontal,
                .minLength = sw,
                .following = {0, sw},
                .throwing = {0, sw},
                .friction = 0.9,
                .stopBelow = 0.1,
                .release = &KineticScroller::goSliderMouseUp};
    }
    return {};
}

// The home screen's mark lives in GlobalVarContainer, where code without access to this object can
// read it; other rows point at their own flag, so those scrollers do not clear one another's mark.
KineticScroller::KineticScroller(const Row& row, DisplayNode* content, DisplayNode* pressTarget,
                                 QObject* parent)
    : QObject(parent), m_row(row), m_content(content), m_pressTarget(pressTarget),
      m_mark(row.homeScreen ? &GlobalVarContainer::IS_DRAGGING : &m_ownMark) {}

KineticScroller::~KineticScroller() {
    StopSlider();
}

double KineticScroller::position() const {
    return vertical() ? m_content->y() : m_content->x();
}

void KineticScroller::setPosition(double position) {
    if (vertical())
        m_content->setY(position);
    else
        m_content->setX(position);
}

// Measured from the content's origin to the farthest edge of what it draws: pictures reach beyond their
// masks.
double KineticScroller::contentLength() const {
    const QRectF bounds = m_content->visibleBounds();
    // The bounds are unscaled: a bottom edge at 500 with scale 2 gives 1000. Content lying wholly
    // before its origin counts as 0.
    return std::max(0.0, vertical() ? bounds.bottom() * m_content->scaleY()
                                    : bounds.right() * m_content->scaleX());
}

bool KineticScroller::shown() const {
    return m_pressTarget && m_pressTarget->isOnStage();
}

void KineticScroller::SetupDragging() {
    *m_mark = false;
    m_pressTarget->addEventListener(PointerEvent::MOUSE_DOWN, this, &KineticScroller::onStartDrag);
}

void KineticScroller::stopListeningForPresses() {
    if (m_pressTarget)
        m_pressTarget->removeEventListener(PointerEvent::MOUSE_DOWN, this, &KineticScroller::onStartDrag);
}

// A press also catches a running throw, since stopAnimation zeroes the speed; releasing without a
// follow step then ends the new throw at its first frame. Content that is too short leaves
// everything as it was. The stage is kept in m_stage because the release listeners must come off
// it even if the press target has left the display by then.
void KineticScroller::onStartDrag(PointerEvent& e) {
    if (!m_content || contentLength() < m_row.minLength || (m_row.homeScreen && !shown()))
        return;
    m_pressPoint = e.stagePos();
    m_pressPosition = position();
    stopAnimation();
    m_prevPosition = m_pressPosition;
    m_stage = m_pressTarget->stage();
    startFollowing();
}

// Any earlier follow is ended first: a second press without a release in between would otherwise
// overwrite m_follow and leave the old frame connection running. The release is listened for on
// the stage, so it counts outside the press target too.
void KineticScroller::startFollowing() {
    endFollowing();
    dropReleaseTriggers();
    if (!m_stage)
        return;
    m_stage->addEventListener(PointerEvent::MOUSE_UP, this, m_row.release);
    if (m_row.releaseOnPointerOut)
        m_stage->addEventListener(PointerEvent::MOUSE_OUT, this, m_row.release);

    if (m_row.follow == Follow::EachPointerMove) {
        m_pressTarget->addEventListener(PointerEvent::MOUSE_MOVE, this, &KineticScroller::onPointerMove);
        return;
    }
    if (m_row.follow == Follow::DragWithinRect) {
        const Bounds& bounds = m_row.following;
        const double cross = vertical() ? m_content->x() : m_content->y();
        const QPointF upper = vertical() ? QPointF(cross, bounds.upper) : QPointF(bounds.upper, cross);
        const QPointF lower =
            vertical() ? QPointF(cross, lowerBound(bounds)) : QPointF(lowerBound(bounds), cross);
        // The lower bound is the smaller coordinate and so the top left corner. For a vertical row
        // the rectangle has no width, which holds x still; with bounds 80 and -200 it spans y from
        // -200 to 80.
        m_content->startDrag(QRectF(lower, upper));
    }
    // The pointer is read each frame even when it rests, so holding still before the release
    // brings the speed to 0 and nothing is thrown. With EachPointerMove no step runs at rest, and
    // the last speed remains.
    m_follow = connect(&Ticker::instance(), &Ticker::frame, this, [this] {
        if (m_stage)
            onDrag(m_stage->pointerPosition());
    });
}

void KineticScroller::onPointerMove(PointerEvent& e) {
    onDrag(e.stagePos());
}

void KineticScroller::onDrag(QPointF pointer) {
    if (!m_content)
        return;
    if (m_row.homeScreen) {
        if (!shown())
            return;
        // A mostly sideways gesture belongs to the slider under the pointer.
        if (std::abs(pointer.x() - m_pressPoint.x()) > std::abs(pointer.y() - m_pressPoint.y())) {
            *m_mark = false;
            // Following ends here without a throw, and the content stays where the last step put
            // it. The test uses the whole distance from the press point at every step: 5 across
            // and 3 down ends it, even late in a drag.
            dropReleaseTriggers();
            endFollowing();
            return;
        }
    }
    // Measured from the press point, not from the previous step, so clamping loses nothing:
    // content pressed at its upper bound 0 stays there while the pointer is 50 below, and is at
    // -10 once the pointer is 10 above the press point.
    const double moved = along(pointer) - along(m_pressPoint);
    double next = position();
    if (m_row.follow != Follow::DragWithinRect) {
        next = m_pressPosition + moved;
        if (next < lowerBound(m_row.following))
            next = lowerBound(m_row.following);
        else if (next > m_row.following.upper)
            next = m_row.following.upper;
        setPosition(next);
        if (afterStep)
            afterStep(next);
    }
    // Pointer travel counts, not content travel, so pulling 3 px against a bound still marks a
    // drag. Returning to the press point does not clear the mark.
    if (std::abs(moved) > MARK_DISTANCE)
        *m_mark = true;
    // Taken after clamping, in px per step: from -40 to -52 gives -12, while pushing on against a
    // bound gives 0.
    m_speed = next - m_prevPosition;
    m_prevPosition = next;
}

void KineticScroller::endFollowing() {
    disconnect(m_follow);
    if (m_pressTarget)
        m_pressTarget->removeEventListener(PointerEvent::MOUSE_MOVE, this, &KineticScroller::onPointerMove);
    if (m_content && m_row.follow == Follow::DragWithinRect)
        m_content->stopDrag();
}

// Removal has to name the same handler that startFollowing added, so the row must not change
// during a drag.
void KineticScroller::dropReleaseTriggers() {
    if (!m_stage || !m_row.release)
        return;
    m_stage->removeEventListener(PointerEvent::MOUSE_UP, this, m_row.release);
    m_stage->removeEventListener(PointerEvent::MOUSE_OUT, this, m_row.release);
}

// The mark is left set here and cleared by stopAnimation at the end of the throw, so a tap handled
// on this same release still sees that it was a drag.
void KineticScroller::endFollowingAndThrow() {
    dropReleaseTriggers();
    endFollowing();
    disconnect(m_throw);
    m_throw = connect(&Ticker::instance(), &Ticker::frame, this, &KineticScroller::throwAnimation);
}

void KineticScroller::goMouseUp(Event&) {
    endFollowingAndThrow();
}
void KineticScroller::goTaxMouseUp(Event&) {
    endFollowingAndThrow();
}
void KineticScroller::goVidMouseUp(Event&) {
    endFollowingAndThrow();
}
void KineticScroller::goSliderMouseUp(Event&) {
    endFollowingAndThrow();
}

void KineticScroller::goHomeMouseUp(Event&) {
    if (shown()) {
        endFollowingAndThrow();
        return;
    }
    // Off the display throwAnimation returns at once, so a throw started here would stay connected
    // without moving anything.
    dropReleaseTriggers();
    endFollowing();
}

// Friction is applied before the move. A speed of 10 with friction 0.9 moves 9, then 8.1, and
// falls below 0.1 after 44 frames, some 89 px on, if no bound comes first.
void KineticScroller::throwAnimation() {
    if (!m_content || (m_row.homeScreen && !shown()))
        return;
    m_speed *= m_row.friction;
    double next = position() + m_speed;
    const double lower = lowerBound(m_row.throwing);
    // Tested before clamping, which would hide the overshoot. Landing exactly on a bound does not
    // count; the next step then goes past it and ends the throw.
    const bool atBound = next < lower || next > m_row.throwing.upper;
    if (next < lower)
        next = lower;
    else if (next > m_row.throwing.upper)
        next = m_row.throwing.upper;
    setPosition(next);
    if (atBound)
        stopAnimation();
    // At a bound the mark and speed are already cleared when this runs, and the test below then
    // calls stopAnimation again, which changes nothing.
    if (afterStep)
        afterStep(next);
    if (std::abs(m_speed) < m_row.stopBelow)
        stopAnimation();
}

void KineticScroller::stopAnimation() {
    *m_mark = false;
    m_speed = 0;
    disconnect(m_throw);
}

// Presses are still listened for afterwards, so the next one starts a new drag;
// stopListeningForPresses ends that.
void KineticScroller::StopSlider() {
    endFollowing();
    disconnect(m_throw);
    dropReleaseTriggers();
}
