#pragma once

#include "VideoData.h"
#include "platform/DisplayNode.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPointer>

class Event;
class LoadedImage;
class PointerEvent;
class Stage;
class Symbol;
class Tween;

// The strip of window-wide featured-video slides at the top of the home screen. Once every slide is in
// it shows each for 6 s and moves on in 0.6 s, looping through a still copy of slide 0 after the last;
// a sideways swipe moves to the next or previous slide and holds there 6.6 s more; a press pauses it,
// and so does being off the display. A tap on a slide opens its video. Raises "Slider Loaded" once,
// when the last slide is in and the rotation is scheduled.
class HeroCarousel : public DisplayNode {
    Q_OBJECT
public:
    static constexpr double DWELL_SECONDS = 6;
    static constexpr double MOVE_SECONDS = 0.6;
    static constexpr double HOLD_SECONDS = 6.6;
    static constexpr double TINT_ALPHA = 0.4;
    static constexpr double TITLE_SHARE = 0.8;
    static constexpr double MARK_DISTANCE = 2;

    // pageBack: the opaque colour under the whole strip, where the owner knows one.
    explicit HeroCarousel(QColor pageBack = {});
    ~HeroCarousel() override;

    // Takes FEATURED_VIDEOS and starts loading the first slide.
    void init();

    double slideHeight() const { return m_slideHeight; }
    // The slides in order, the wrap slide last.
    const QList<DisplayNode*>& slides() const { return ImgArray; }
    // The current slide: the one shown or, while the strip moves, the one it moves to; the wrap slide
    // is n.
    int currentSlide() const { return slideCnt; }
    bool isRotating() const { return m_rotating; }
    bool IS_DRAGGING = false;

    QList<VideoDataPtr> HerosArray;
    DisplayNode* heroHolder;

private:
    void loadNext();
    void onTransferComplete(Event& e);
    void onImageComplete(Event& e);
    void endTransfer(LoadedImage* picture);
    void addArrivedSlides();
    void makeFirstStill();
    void addSlide(int index, LoadedImage* picture);
    DisplayNode* buildSlide(const VideoDataPtr& record, LoadedImage* picture);
    Symbol* makeTitle(const VideoDataPtr& record);
    void addWrapSlide();
    void makeSlideAnswer(DisplayNode* slide, const VideoDataPtr& record);
    void startRotation();

    void RotateHeros();
    void scheduleMove();
    void moveTo(int slide, double delaySeconds, bool automatic);
    void onMoveEnd(bool automatic);
    void hold();
    void putAt(int slide);

    void onPress(PointerEvent& e);
    void watchPress();
    void swipe(bool forward);
    void onRelease(Event& e);
    void endPress();
    void applyPause();
    void onShowHeroVideo(Event& e);
    void onAddedToStage(Event& e);
    void onRemovedFromStage(Event& e);

    double m_width;
    double m_slideHeight;
    double THRESH;
    double StartX = 0;
    int cnt = 0;
    int slideCnt = 0;
    QList<DisplayNode*> ImgArray;
    QHash<const DisplayNode*, VideoDataPtr> m_dataOf;
    // A picture asked for whose slide is not built yet.
    struct Awaited {
        LoadedImage* picture;
        bool arrived = false;
    };
    // In list order: a picture that arrives before the one ahead of it waits for it.
    QList<Awaited> m_awaited;
    // The one picture whose request is out; the next is asked for once its transfer is over.
    LoadedImage* m_inTransfer = nullptr;
    // Slide 0 as drawn, for the wrap slide.
    QImage m_firstStill;
    QPointer<Tween> myTween;
    QPointer<Stage> m_pressStage;
    QMetaObject::Connection m_watch;
    bool m_rotating = false;
    bool m_pressed = false;
    bool m_offStage = false;
    QColor m_pageBack;
};
