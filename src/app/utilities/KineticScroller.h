#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <algorithm>
#include <functional>

class DisplayNode;
class Event;
class PointerEvent;
class Stage;

// The drag-and-throw scroll of one content view along one axis. The content follows the pointer,
// clamped to its bounds; on release it keeps the speed of the last follow step, multiplied by a
// friction factor each display frame, until it is slower than a threshold or reaches a bound. A pointer
// more than 2 px from the press point marks a drag (IS_DRAGGING), and the owner's taps do nothing while
// the mark is set. Each owner scrolls with the parameters of its row.
class KineticScroller : public QObject {
    Q_OBJECT
public:
    enum class Owner {
        ContactScreen,
        TermsScreen,
        HomeScreen,
        SearchBar,
        TaxonomyScreen,
        DownloadsScreen,
        VideoScreen,
        VideoSlider
    };
    enum class Axis { Vertical, Horizontal };
    // What moves the content while the pointer is down: a follow step at each display frame, at each
    // pointer move over the press target, or the display tree's drag within the following bounds (then
    // the step at each display frame only marks and measures the speed).
    enum class Follow { EachFrame, EachPointerMove, DragWithinRect };
    using ReleaseHandler = void (KineticScroller::*)(Event&);

    // The content's position stays from upper (its resting position) down to lowerBase minus the
    // content's current length along the axis.
    struct Bounds {
        double upper = 0;
        double lowerBase = 0;
    };

    struct Row {
        Axis axis = Axis::Vertical;
        Follow follow = Follow::EachFrame;
        // Start condition: the content is at least this long along the axis.
        double minLength = 0;
        Bounds following;
        Bounds throwing;
        double friction = 0.95;
        double stopBelow = 0.1;
        ReleaseHandler release = nullptr;
        // A pointer-out from any element in the window releases too.
        bool releaseOnPointerOut = false;
        // The home screen's instance: the global mark, nothing while the press target is off the
        // display, and the axis test that leaves sideways gestures to the sliders inside.
        bool homeScreen = false;
    };

    static constexpr double MARK_DISTANCE = 2;

    // The owner's row, from the window size and header height as they are now. rowStart is where the
    // search overlay's rows rest.
    static Row row(Owner owner, double rowStart = 0);

    KineticScroller(const Row& row, DisplayNode* content, DisplayNode* pressTarget,
                    QObject* parent = nullptr);
    ~KineticScroller() override;

    // Clears the mark and starts listening for presses on the press target.
    void SetupDragging();
    void stopListeningForPresses();
    // Ends a throw: the mark is cleared, the speed is 0.
    void stopAnimation();
    // Ends any drag or throw at once; the content stays where it is and the mark as it was.
    void StopSlider();

    bool IS_DRAGGING() const { return *m_mark; }
    double speed() const { return m_speed; }
    // Run with the content's position after every follow step and every throw step.
    std::function<void(double)> afterStep;

    void onStartDrag(PointerEvent& e);
    // Release handlers of the rows.
    void goMouseUp(Event& e);
    void goHomeMouseUp(Event& e);
    void goTaxMouseUp(Event& e);
    void goVidMouseUp(Event& e);
    void goSliderMouseUp(Event& e);

private:
    bool vertical() const { return m_row.axis == Axis::Vertical; }
    double along(QPointF p) const { return vertical() ? p.y() : p.x(); }
    double position() const;
    void setPosition(double position);
    double contentLength() const;
    // Content that has become shorter than the view since the press rests at its upper bound.
    double lowerBound(const Bounds& bounds) const {
        return std::min(bounds.lowerBase - contentLength(), bounds.upper);
    }
    bool shown() const;

    void startFollowing();
    void onDrag(QPointF pointer);
    void onPointerMove(PointerEvent& e);
    void endFollowing();
    void dropReleaseTriggers();
    void endFollowingAndThrow();
    void throwAnimation();

    Row m_row;
    QPointer<DisplayNode> m_content;
    QPointer<DisplayNode> m_pressTarget;
    QPointer<Stage> m_stage;
    bool m_ownMark = false;
    bool* m_mark;
    QPointF m_pressPoint;
    double m_pressPosition = 0;
    double m_prevPosition = 0;
    double m_speed = 0;
    QMetaObject::Connection m_follow;
    QMetaObject::Connection m_throw;
};
