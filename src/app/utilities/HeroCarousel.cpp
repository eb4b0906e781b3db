#include "utilities/HeroCarousel.h"

#include "GlobalVarContainer.h"
#include "MainInterface.h"
#include "ZUVEvent.h"
#include "platform/BitmapNode.h"
#include "platform/DisplayEvent.h"
#include "platform/PointerEvent.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"
#include "platform/Ticker.h"
#include "platform/Tween.h"
#include "utilities/LoadedImage.h"
#include "utilities/LoadedImageEvent.h"

#include <QMetaObject>
#include <cmath>

HeroCarousel::HeroCarousel(QColor pageBack)
    : heroHolder(new DisplayNode()), m_width(GlobalVarContainer::ScreenW),
      m_slideHeight(GlobalVarContainer::ScreenW * 9 / 16), THRESH(GlobalVarContainer::ScreenW / 5),
      m_pageBack(pageBack) {
    heroHolder->setParent(this);
}

HeroCarousel::~HeroCarousel() {
    if (myTween)
        myTween->kill();
    endPress();
}

void HeroCarousel::init() {
    HerosArray = GlobalVarContainer::FEATURED_VIDEOS;
    addChild(heroHolder);
    if (HerosArray.isEmpty()) {
        // Nothing to show: the carousel stays empty and reports itself loaded, after this call.
        QMetaObject::invokeMethod(
            this, [this] { dispatchEvent(ZUVEvent(ZUVEvent::SLIDER_LOADED)); }, Qt::QueuedConnection);
        return;
    }
    loadNext();
}

// Loading: one picture request at a time, one slide at a time, in list order

void HeroCarousel::loadNext() {
    auto* picture = new LoadedImage();
    picture->setParent(this);
    picture->addEventListener(LoadedImageEvent::TRANSFER_COMPLETE, this, &HeroCarousel::onTransferComplete);
    picture->addEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this, &HeroCarousel::onImageComplete);
    m_awaited.append({picture});
    m_inTransfer = picture;
    picture->loadImage(GlobalVarContainer::PATH + QStringLiteral("wp-content/uploads/") +
                       HerosArray.at(cnt++)->THUMBNAIL);
}

// The next picture's transfer runs while this one decodes.
void HeroCarousel::onTransferComplete(Event& e) {
    endTransfer(static_cast<LoadedImage*>(e.currentTarget()));
}

void HeroCarousel::onImageComplete(Event& e) {
    auto* picture = static_cast<LoadedImage*>(e.currentTarget());
    picture->removeEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                                 &HeroCarousel::onImageComplete);
    // A picture read from a file, the fallback among them, arrives with no transfer before.
    endTransfer(picture);
    for (Awaited& awaited : m_awaited)
        if (awaited.picture == picture)
            awaited.arrived = true;
    addArrivedSlides();
}

// Only the first transfer of a picture counts: a later try of it is asked for by the picture itself.
void HeroCarousel::endTransfer(LoadedImage* picture) {
    if (picture != m_inTransfer)
        return;
    picture->removeEventListener(LoadedImageEvent::TRANSFER_COMPLETE, this,
                                 &HeroCarousel::onTransferComplete);
    m_inTransfer = nullptr;
    if (cnt < HerosArray.size())
        loadNext();
    else
        makeFirstStill();
}

// The wrap slide's picture of slide 0, made as soon as no request is left to make: the last pictures
// decode meanwhile.
void HeroCarousel::makeFirstStill() {
    if (!m_firstStill.isNull() || ImgArray.isEmpty() || cnt < HerosArray.size() || m_inTransfer)
        return;
    m_firstStill = DisplayNode::snapshot(ImgArray.first(), QRectF(0, 0, m_width, m_slideHeight))
                       .convertToFormat(QImage::Format_RGB32);
}

void HeroCarousel::addArrivedSlides() {
    while (!m_awaited.isEmpty() && m_awaited.first().arrived)
        addSlide(int(ImgArray.size()), m_awaited.takeFirst().picture);
    makeFirstStill();
    if (ImgArray.size() != HerosArray.size())
        return;
    addWrapSlide();
    startRotation();
}

void HeroCarousel::addSlide(int index, LoadedImage* picture) {
    DisplayNode* slide = buildSlide(HerosArray.at(index), picture);
    slide->setX(index * m_width);
    heroHolder->addChild(slide);
    ImgArray.append(slide);
    if (index == 0)
        addEventListener(PointerEvent::MOUSE_DOWN, this, &HeroCarousel::onPress);
}

// The picture with cover fit, clipped to the slide, darkened, and the title over it.
DisplayNode* HeroCarousel::buildSlide(const VideoDataPtr& record, LoadedImage* picture) {
    auto* slide = new DisplayNode();
    slide->addChild(picture);
    const QRectF bounds = picture->contentBounds();
    if (bounds.width() > 0 && bounds.height() > 0) {
        double scale = m_width / bounds.width();
        if (bounds.height() * scale < m_slideHeight)
            scale = m_slideHeight / bounds.height();
        picture->setScaleXY(scale);
        picture->setPos((m_width - bounds.width() * scale) / 2 - bounds.left() * scale,
                        (m_slideHeight - bounds.height() * scale) / 2 - bounds.top() * scale);
    }
    Symbol* mask = Symbol::create(QStringLiteral("Btn_Black"), slide);
    mask->setWidth(m_width);
    mask->setHeight(m_slideHeight);
    picture->setMask(mask);
    Symbol* tint = Symbol::create(QStringLiteral("Btn_Black"), slide);
    tint->setWidth(m_width);
    tint->setHeight(m_slideHeight);
    tint->setAlpha(TINT_ALPHA);
    slide->addChild(makeTitle(record));
    makeSlideAnswer(slide, record);
    return slide;
}

// Scaled to 0.8 of the window's width, centred sideways and in the slide's height.
Symbol* HeroCarousel::makeTitle(const VideoDataPtr& record) {
    Symbol* title = Symbol::create(QStringLiteral("HeroTitle"));
    TextField* field = title->textField(QStringLiteral("title_txt"));
    // The label's art keeps its width whatever the text, so its scale is known before the text: the
    // text then stops at the last whole line within the slide.
    const double artWidth = title->contentBounds().width();
    const double scale = artWidth > 0 ? TITLE_SHARE * m_width / artWidth : 1;
    field->setMaxHeight(m_slideHeight / scale - field->y());
    field->setHtmlText(record->shownTitle());
    const QRectF bounds = title->contentBounds();
    title->setScaleXY(scale);
    title->setPos(m_width / 2 - bounds.center().x() * scale,
                  (m_slideHeight - bounds.height() * scale) / 2 - bounds.top() * scale);
    return title;
}

// After the last slide: a still picture of slide 0 with its title, so the loop needs no jump back.
void HeroCarousel::addWrapSlide() {
    auto* wrap = new DisplayNode();
    new BitmapNode(m_firstStill, wrap);
    wrap->addChild(makeTitle(HerosArray.first()));
    wrap->setX(HerosArray.size() * m_width);
    makeSlideAnswer(wrap, HerosArray.first());
    heroHolder->addChild(wrap);
    ImgArray.append(wrap);
}

void HeroCarousel::makeSlideAnswer(DisplayNode* slide, const VideoDataPtr& record) {
    m_dataOf.insert(slide, record);
    slide->setMouseChildren(false);
    slide->setHandCursor(true);
    slide->setCacheAsBitmap(true, m_pageBack);
    slide->addEventListener(PointerEvent::CLICK, this, &HeroCarousel::onShowHeroVideo);
}

void HeroCarousel::startRotation() {
    m_rotating = true;
    m_offStage = !isOnStage();
    addEventListener(DisplayEvent::ADDED_TO_STAGE, this, &HeroCarousel::onAddedToStage);
    addEventListener(DisplayEvent::REMOVED_FROM_STAGE, this, &HeroCarousel::onRemovedFromStage);
    scheduleMove();
    dispatchEvent(ZUVEvent(ZUVEvent::SLIDER_LOADED));
}

// Rotation: a move or a hold is always pending

void HeroCarousel::RotateHeros() {
    if (slideCnt == HerosArray.size())
        putAt(0);
    scheduleMove();
}

void HeroCarousel::scheduleMove() {
    moveTo(slideCnt + 1, DWELL_SECONDS, true);
}

void HeroCarousel::moveTo(int slide, double delaySeconds, bool automatic) {
    if (!automatic)
        slideCnt = slide;
    TweenVars vars;
    vars.to = {{"x", -slide * m_width}};
    vars.delay = delaySeconds;
    vars.onUpdate = [this, slide] { slideCnt = slide; };
    vars.onComplete = [this, automatic] { onMoveEnd(automatic); };
    myTween = Tween::to(heroHolder, MOVE_SECONDS, std::move(vars));
    applyPause();
}

void HeroCarousel::onMoveEnd(bool automatic) {
    IS_DRAGGING = false;
    if (automatic)
        RotateHeros();
    else
        hold();
}

void HeroCarousel::hold() {
    myTween = Tween::delayedCall(HOLD_SECONDS, [this] {
        IS_DRAGGING = false;
        RotateHeros();
    });
    applyPause();
}

void HeroCarousel::putAt(int slide) {
    heroHolder->setX(-slide * m_width);
    slideCnt = slide;
}

// Press, swipe and release

void HeroCarousel::onPress(PointerEvent& e) {
    if (!m_rotating)
        return;
    endPress();
    m_pressed = true;
    applyPause();
    StartX = e.stageX();
    m_pressStage = stage();
    if (!m_pressStage)
        return;
    m_pressStage->addEventListener(PointerEvent::MOUSE_UP, this, &HeroCarousel::onRelease);
    m_watch = connect(&Ticker::instance(), &Ticker::frame, this, &HeroCarousel::watchPress);
}

void HeroCarousel::watchPress() {
    if (!m_pressStage)
        return;
    const double x = m_pressStage->pointerPosition().x();
    const double d = std::abs(x - StartX);
    if (d > MARK_DISTANCE)
        IS_DRAGGING = true;
    if (d > THRESH)
        swipe(x < StartX);
}

void HeroCarousel::swipe(bool forward) {
    endPress();
    if (myTween)
        myTween->kill();
    const int n = int(HerosArray.size());
    int current = slideCnt;
    if (forward) {
        if (current == n) {
            putAt(0);
            current = 0;
        }
        moveTo(current + 1, 0, false);
        return;
    }
    if (current == 0 || current == n) {
        putAt(n);
        moveTo(n - 1, 0, false);
        return;
    }
    moveTo(current - 1, 0, false);
}

void HeroCarousel::onRelease(Event&) {
    endPress();
    applyPause();
}

void HeroCarousel::endPress() {
    disconnect(m_watch);
    if (m_pressStage)
        m_pressStage->removeEventListener(PointerEvent::MOUSE_UP, this, &HeroCarousel::onRelease);
    m_pressStage = nullptr;
    m_pressed = false;
}

void HeroCarousel::applyPause() {
    if (!myTween)
        return;
    if (m_pressed || m_offStage)
        myTween->pause();
    else
        myTween->resume();
}

void HeroCarousel::onAddedToStage(Event&) {
    m_offStage = false;
    applyPause();
}

void HeroCarousel::onRemovedFromStage(Event&) {
    m_offStage = true;
    applyPause();
}

// A tap at the end of a sideways drag, or of the home screen's drag, opens nothing.
void HeroCarousel::onShowHeroVideo(Event& e) {
    if (IS_DRAGGING || GlobalVarContainer::IS_DRAGGING || !GlobalVarContainer::MAIN_INTERFACE)
        return;
    const VideoDataPtr record = m_dataOf.value(static_cast<DisplayNode*>(e.currentTarget()));
    if (record)
        GlobalVarContainer::MAIN_INTERFACE->ShowVideoScreen(record);
}
