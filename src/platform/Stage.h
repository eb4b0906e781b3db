#pragma once

#include "platform/EventDispatcher.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSize>

class DisplayNode;
class QGraphicsScene;
class StageView;

// The window: one scene shown by one view, the root of the display tree, the window's size, its
// activation, orientation and display modes, and the routing of pointer input to display nodes.
// It hears every bubbling notification of the tree last. Raises DisplayEvent RESIZE, ACTIVATE,
// DEACTIVATE, ORIENTATION_CHANGE, MOUSE_LEAVE, and PointerEvent MOUSE_UP for a release anywhere.
class Stage : public QObject, public EventDispatcher {
    Q_OBJECT
public:
    enum class AspectRatio { Any, Portrait, Landscape };
    enum class DisplayState { Normal, FullScreenInteractive };
    enum class Quality { Low, Medium, High };
    // How the device is held; Unknown also stands for lying face up or down.
    enum class Orientation { Default, UpsideDown, RotatedLeft, RotatedRight, Unknown };

    explicit Stage(QSize size);
    ~Stage() override;

    static Stage* ofScene(const QGraphicsScene* scene);

    DisplayNode* root() const;
    QGraphicsScene* scene() const;
    StageView* view() const;
    void show();

    int stageWidth() const;
    int stageHeight() const;
    // The window's width when full screen; the screen's width where there is one.
    int fullScreenWidth() const;
    // Resizes the window (and so the stage); on the desktop the window follows.
    void resize(QSize size);

    // Window modes. Where the platform has no such thing the call is accepted and logged.
    void setAlignTopLeftNoScale();
    void setAspectRatio(AspectRatio ratio);
    AspectRatio aspectRatio() const { return m_aspectRatio; }
    void setDisplayState(DisplayState state);
    DisplayState displayState() const { return m_displayState; }
    void setQuality(Quality quality);
    Quality quality() const { return m_quality; }

    // The device's orientation as it last reported it (Default where nothing reports).
    Orientation deviceOrientation() const { return m_orientation; }
    // A change of orientation as the device reports it, raising ORIENTATION_CHANGE; tests drive it.
    void changeOrientation(Orientation orientation);

    // Keyboard focus: a node that takes text, or none.
    void setFocus(DisplayNode* node);
    DisplayNode* focus() const;

    // Pointer input at window coordinates, as the view delivers it; tests drive these directly.
    void pointerPress(QPointF pos);
    void pointerMove(QPointF pos);
    void pointerRelease(QPointF pos);
    void pointerLeave();
    // The node that takes a pointer at this position, or none.
    DisplayNode* hitTarget(QPointF pos) const;
    // Where the pointer was last pressed, moved or released, in window coordinates.
    QPointF pointerPosition() const { return m_pointerPos; }

    // Activation as the window system reports it; tests drive these directly.
    void activate();
    void deactivate();

signals:
    void resized(QSize size);

private:
    friend class StageView;
    void onViewResized(QSize size);
    void showCursorFor(DisplayNode* target);

    QGraphicsScene* m_scene;
    DisplayNode* m_root;
    StageView* m_view;
    QPointer<DisplayNode> m_pressed;
    QPointer<DisplayNode> m_hovered;
    QPointer<DisplayNode> m_focus;
    QPointF m_pointerPos;
    AspectRatio m_aspectRatio = AspectRatio::Any;
    DisplayState m_displayState = DisplayState::Normal;
    Quality m_quality = Quality::High;
    Orientation m_orientation = Orientation::Default;
    bool m_active = false;
};
